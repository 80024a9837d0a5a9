// The terminal control receiving from lrzsz's sx over a pseudo-terminal, through the real
// serial port code.

#include "SenderPty.h"
#include "StoredSettings.h"
#include "TerminalEngine.h"
#include "TerminalWidget.h"
#include "TestFiles.h"
#include "TransferProgress.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

// Fills (size + 3) / 4 words from a generator seeded with seed and keeps the first size bytes, so
// the same seed always gives the same data. For example, 50000 bytes come from 12500 words. For a
// size that is not a multiple of four, the unused bytes of the last word are dropped.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator(seed).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
}

using test_files::readAll;
using test_files::writeFile;

} // namespace

class TestXmodemLrzsz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void receive_data();
    void receive();
    void interrupted_data();
    void interrupted();

private:
    // A pseudo-terminal mapped to COM1 and the control's line open on it at 115200 baud.
    bool connectTerminal(SenderPty& pty, TerminalEngine& terminal);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Pointed to by XDG_CONFIG_HOME in initTestCase, so settings written under the XDG config
    // location during the run land in this empty directory.
    QTemporaryDir m_config;
    // Shared by every row for sources, targets and sx's log, which is why each test removes what
    // an earlier row may have left.
    QTemporaryDir m_dir;
};

void TestXmodemLrzsz::initTestCase() {
    // Stops the whole run at the start when sx is not on the PATH, rather than letting each row
    // fail later in pty.start.
    QVERIFY2(!QStandardPaths::findExecutable("sx").isEmpty(),
             "lrzsz's sx is missing: install the package lrzsz");
    QVERIFY(m_config.isValid() && m_dir.isValid());
    // Set here, before any row builds a TerminalEngine, so every row sees the same empty
    // configuration.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

// The pseudo-terminal's own error goes to the log as a warning. The speed is switched before open,
// so the line opens already at 115200. The result is read back from isOpen.
bool TestXmodemLrzsz::connectTerminal(SenderPty& pty, TerminalEngine& terminal) {
    QString error;
    if (!pty.open(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
    terminal.open(QStringLiteral("COM1"), pty.slavePath());
    return terminal.isOpen();
}

void TestXmodemLrzsz::receive_data() {
    QTest::addColumn<QStringList>("sender");
    QTest::addColumn<int>("size");
    // All three rows rely on sx padding its last block with 0x1A. With 65536 bytes, 64 blocks of
    // 1024 fill exactly, so any tail must be padding that sx added. Plain sx uses 128-byte blocks:
    // 50000 bytes leave an 80-byte remainder to pad.
    QTest::newRow("sx -k, 1K blocks and a 128-byte tail") << QStringList{"sx", "-k"} << 200000;
    QTest::newRow("sx -k, exact multiple of 1024") << QStringList{"sx", "-k"} << 65536;
    QTest::newRow("plain sx, 128-byte blocks") << QStringList{"sx"} << 50000;
}

void TestXmodemLrzsz::receive() {
    QFETCH(QStringList, sender);
    QFETCH(int, size);
    // Seeding with the size gives each row different data.
    const QByteArray data = randomBytes(size, quint32(size));
    const QString source = path("source.bin");
    const QString target = path("received.DATX");
    QVERIFY(writeFile(source, data));
    // Without this, a file left by an earlier row could pass the comparisons below.
    QFile::remove(target);

    SenderPty pty;
    TerminalEngine terminal;
    QVERIFY(connectTerminal(pty, terminal));
    // Index 0 is "Setting to 9600 baud", which is the prompt checked at the end.
    terminal.watchPrompts({"Setting to 9600 baud", "OK"});
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
    QSignalSpy prompts(&terminal, &TerminalEngine::promptFound);

    // Receiving is armed before sx starts, so sx's first bytes are taken by the receive and are
    // not shown as text.
    terminal.receiveInto(target);
    QVERIFY(terminal.receiving());
    QString error;
    // Appends the quiet flag and the source to the row's command; sx's own output goes to sx.log.
    QVERIFY2(pty.start(sender << "-q" << source, &error, path("sx.log")), qPrintable(error));
    // A real event loop: QTRY_* would serve the line only every 10 ms.
    QVERIFY(finished.wait(30000));
    // sx may still be exiting after the last acknowledgement, and its exit code is only valid once
    // it has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!pty.running(), 5000);
    QCOMPARE(pty.exitCode(), 0);
    QVERIFY(!terminal.receiving());

    // Argument 0 is the success flag and argument 1 the message, which is printed if the flag is
    // false.
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    const QByteArray got = readAll(target);
    // The target must be the data followed by less than one block of 0x1A padding and nothing
    // else.
    QVERIFY(got.size() >= data.size());
    QVERIFY(got.left(data.size()) == data);
    const QByteArray tail = got.mid(data.size());
    QVERIFY(std::all_of(tail.begin(), tail.end(), [](char c) { return c == 0x1A; }));
    QVERIFY(tail.size() < 1024);

    // Nothing of the transfer reached the screen or the prompt watcher; one line tells.
    const QString screen = terminal.screenText();
    QVERIFY2(screen.contains(QStringLiteral("Received %1 bytes into").arg(got.size())),
             qPrintable(screen));
    // Any block data echoed to the screen would make it far longer than this bound.
    QVERIFY2(screen.size() < 300, qPrintable(screen));
    QCOMPARE(prompts.size(), 0);

    // What the instrument says afterwards is seen again.
    const QByteArray after("Setting to 9600 baud\r\n");
    // Writes to the master side as if the instrument spoke after the transfer. This shows that
    // prompt watching and the screen are live again once receiving has ended.
    QCOMPARE(::write(pty.masterFd(), after.constData(), size_t(after.size())),
             ssize_t(after.size()));
    QTRY_COMPARE(prompts.size(), 1);
    QCOMPARE(prompts[0][0].toInt(), 0);
    QTRY_VERIFY(terminal.screenText().contains("Setting to 9600 baud"));
}

void TestXmodemLrzsz::interrupted_data() {
    QTest::addColumn<bool>("killSender");
    QTest::addColumn<bool>("unplug"); // the line goes away; else the user cancels
    QTest::newRow("line lost after the sender died") << true << true;
    QTest::newRow("user cancels after the sender died") << true << false;
    QTest::newRow("user cancels a live sender") << false << false;
}

void TestXmodemLrzsz::interrupted() {
    QFETCH(bool, killSender);
    QFETCH(bool, unplug);
    // 16 MiB keeps sx sending long after the test is ready to interrupt it.
    const QByteArray data = randomBytes(16 << 20, 7);
    const QString source = path("big.bin");
    const QString target = path("existing.DATX");
    // The target already holds data, and a failed receive must leave it untouched.
    const QByteArray before("logged data from an earlier download\n");
    QVERIFY(writeFile(source, data));
    QVERIFY(writeFile(target, before));
    QFile::remove(target + ".partial"); // an earlier row's, which a shorter one would not replace

    SenderPty pty;
    TerminalEngine terminal;
    QVERIFY(connectTerminal(pty, terminal));
    TerminalWidget widget(terminal); // the progress display is part of the window
    widget.show();
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
    terminal.receiveInto(target);
    QString error;
    QVERIFY2(pty.start({"sx", "-k", "-q", source}, &error, path("sx.log")), qPrintable(error));
    TransferProgress* progress = widget.progress();
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    // Waits until some bytes have counted, so the partial file has content. Check 550 needs at
    // least one full block.
    QTRY_VERIFY_WITH_TIMEOUT(progress->figures().contains(" blocks") &&
                                 !progress->figures().startsWith("0 bytes"),
                             10000);
    // A killed sender only makes the line go quiet. Check 534 shows that this alone has not yet
    // ended the receive.
    if (killSender)
        pty.kill();
    QVERIFY(finished.isEmpty());

    if (unplug)
        pty.closeMaster();
    else
        QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished[0][0].toBool(), false);
    if (!killSender) { // our CANs made it give up
        QTRY_VERIFY_WITH_TIMEOUT(!pty.running(), 10000);
        QVERIFY(pty.exitCode() != 0);
    }
    const QString message = finished[0][1].toString();
    // The blocks that came are kept beside the target, which stays as it was.
    const QString partial = target + ".partial";
    const QByteArray kept = readAll(partial);
    // At least one full 1K block was kept.
    QVERIFY(kept.size() >= 1024);
    QVERIFY2(message.startsWith("Receive failed: ") &&
                 message.endsWith(QStringLiteral("was left unchanged; %1 bytes arrived; they are "
                                                 "in %2")
                                      .arg(kept.size())
                                      .arg(QDir::toNativeSeparators(partial))),
             qPrintable(message));
    // What is kept is an exact prefix of what was sent.
    QVERIFY(kept == data.left(kept.size()));
    QVERIFY(!terminal.receiving());
    QCOMPARE(readAll(target), before);
    // Including hidden files shows that no other temporary file beside the target was left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({"existing*"}, QDir::Files | QDir::Hidden),
             (QStringList{"existing.DATX", "existing.DATX.partial"}));
    QVERIFY(terminal.screenText().contains("Receive failed: "));
    QVERIFY(!terminal.screenText().contains("Received "));
    QTRY_VERIFY(!progress->isVisible());
}

QTEST_MAIN(TestXmodemLrzsz)
#include "tst_xmodem_lrzsz.moc"
