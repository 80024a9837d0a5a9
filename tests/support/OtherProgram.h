#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Another program on a device, for the tests of who holds it: `sleep` holding it as its
// standard input, or a terminal program (minicom, tio) on a terminal of its own. Each runs in
// a tmux session of its own, so that it is not a child of the test (a process started by the
// holder of a pseudo-terminal's master counts as that end of the line). Stopped at the end.
//
//     OtherProgram minicom;
//     QVERIFY2(minicom.startInTmux({"minicom", "-D", device, "-o"}), qPrintable(minicom.error()));
//     QVERIFY(minicom.waitForScreen("Port " + device));
class OtherProgram {
public:
    OtherProgram() = default;
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Returns once sleep has the device open.
    bool holdWithSleep(const QString& device);
    // The command runs in a tmux session of its own, on a terminal of 100 x 30.
    bool startInTmux(const QStringList& command);
    // What the program shows on its terminal (tmux).
    QString screen() const;
    bool waitForScreen(const QString& text, int timeoutMs = 10000) const;

    qint64 pid() const { return m_pid; }
    QString error() const { return m_error; }
    void stop();

private:
    QString tmux(const QStringList& arguments, bool* ok = nullptr) const;

    QTemporaryDir m_dir;
    bool m_inTmux = false;
    qint64 m_pid = 0;
    QString m_error;
};
