#pragma once

#include "FlowControl.h"
#include "HeldNotifications.h"
#include "Line.h"
#include "LineEvent.h"
#include "LineSettings.h"
#include "XmodemTransfer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CaptureFile;
class PromptWatcher;
class Screen;

// The serial terminal without a window (SaxComm1): the line, the screen's text, prompt
// watching, capture and the XMODEM-1K receive, with the notifications they raise held while
// a pause runs. Every failing verb throws TerminalError. A TerminalWidget shows its screen;
// the engine never needs one.
class TerminalEngine : public QObject {
    Q_OBJECT
public:
    // Makes the line for a device on each open; by default the line that device needs
    // (lineForDevice: a local serial port, or a port behind a device server). Tests make
    // in-memory lines.
    using LineFactory = std::function<std::unique_ptr<Line>(const QString& device)>;

    explicit TerminalEngine(LineFactory lineFactory = {}, QObject* parent = nullptr);
    ~TerminalEngine() override;

    // Why output and line changes are refused while a receive runs.
    static inline const QString DownloadRunning =
        QStringLiteral("A download is running: wait for it to end, or cancel it.");

    // ---- Line
    // Opens the device; the port's name is for what the user is told ("COM1"). A line that
    // is open already is closed first.
    void open(const QString& port, const QString& device);
    void close();
    // Whom a refused open tells what to do: the window's user (its menus), or a job's (its
    // options).
    void setOpenAdvice(OpenFailure::Advice advice) { m_openAdvice = advice; }
    bool isOpen() const;
    Line* line() const; // the open line, or null (tests play the device through it)
    // The settings in force, as they were written.
    LineSettings lineSettings() const { return m_lineSettings; }
    // Switches the line to these settings: on an open line, what was sent first leaves at the
    // old ones, then the device is reconfigured; a closed line takes them at its next open.
    // Throws TerminalError when the line refuses them, or while a receive runs (as does
    // switchFlowControl). The text is parsed first: one that is not a line settings string is
    // refused.
    void switchLineSettings(const LineSettings& settings);
    void switchLineSettings(const QString& text);
    // Whether the open line can change its speed (a device server without RFC 2217 cannot); when
    // not, *why tells the user why and what to do. True while the line is closed.
    bool canChangeSpeed(QString* why = nullptr) const;
    FlowControl flowControl() const { return m_flow; }
    void switchFlowControl(FlowControl flow);

    // ---- Output. With the line closed nothing is sent and nothing fails; while a receive runs
    // it fails with DownloadRunning, as a byte on the line would corrupt the transfer.
    void send(const QByteArray& bytes);
    void sendText(const QString& text); // Latin-1, one byte per character
    // The XMODEM cancel, as a receive's own cancel sends it, for a sender still running from
    // before (a download that a lost line cut off).
    void sendTransferCancel();
    int pendingOutput() const;
    void discardOutput(); // drops only what was not yet handed to the system
    // Waits ms while received data keeps flowing; user input waits. Notifications found
    // meanwhile are delivered once the outermost pause has ended and control is back in an
    // event loop, so a handler never runs inside a pause. (A message box is no pause: while
    // one is open, notifications run at once, nested.)
    void pause(int ms);
    // True while a pause (or a verb that reads the line) is under way.
    bool pausing() const { return m_held.held(); }
    // Runs `work` (commands and pauses) and returns what arrived from the line meanwhile.
    QByteArray collectWhile(const std::function<void()>& work);

    // ---- Screen
    const Screen& screen() const { return *m_screen; }
    QString screenText() const; // lines joined with CR LF
    void clearScreen();
    // A line of the program's own on the screen, after what is there; never sent. Captured, it
    // goes into a running capture too (what happened to the line belongs to the session's text).
    enum class Note { ScreenOnly, Captured };
    void showNote(const QString& text, Note note = Note::ScreenOnly);
    // What is shown of the screen goes to its end; the keyboard goes to the terminal.
    void showEnd() { emit endRequested(); }
    void requestFocus() { emit focusRequested(); }

    // ---- Capture: the raw received bytes go into the file as they arrive.
    void startCapture(const QString& path);
    void stopCapture();
    QString capturePath() const; // empty when no capture runs

    // ---- Prompt watching: promptFound reports each of these found, by its index.
    void watchPrompts(const QStringList& prompts);

    // ---- XMODEM-1K receive into the path; the target is replaced only when it completed,
    // and with the size the sender announced (-1: none), only when that much came.
    void receiveInto(const QString& path, qint64 announcedBytes = -1);
    void cancelReceive(); // the sender is cancelled properly; nothing when none runs
    // Ends a receive at once, sending nothing more (the sender did not stop after the cancel,
    // or the program ends now): the target is untouched, what came is kept.
    void abandonReceive(const QString& reason);
    bool receiving() const;

signals:
    // A watched prompt arrived: its index in the list watched, and the received line that it
    // ends (what the instrument said with it, up to the prompt's end).
    void promptFound(int index, const QString& line);
    // A fault or a modem-signal change of the line.
    void lineEvent(LineEvent event);
    // The line was opened or closed. When it went away by itself, `lostReason` names the
    // port, its device and the cause; it is empty when a verb opened or closed it.
    void connectionChanged(bool open, const QString& lostReason);
    // switchLineSettings put new settings in force (on the open line, or for the next open).
    void lineSettingsChanged();
    // Bytes from the line as they go to the screen (never those of an XMODEM receive).
    void received(const QByteArray& bytes);
    // Writing the capture file failed (e.g. the disk is full); the capture has been stopped.
    void captureFailed(const QString& message);
    void receiveStarted(XmodemTransfer* transfer);
    void receiveFinished(bool ok, const QString& message);
    // For whoever shows the screen.
    void screenChanged();
    void endRequested();
    void focusRequested();
    void bell();
    // A pause of ms milliseconds begins: the timing the program asks of the line, for whoever
    // traces it (a log, a test), apart from how late the system wakes it.
    void pauseStarted(int ms);

private:
    void refuseWhileReceiving() const;
    void attach(Line* line);
    void detachLine();
    void onReceived(const QByteArray& bytes);
    void onLost(const QString& reason);
    void feedScreen(const QByteArray& bytes);
    void writeCapture(const QByteArray& bytes);
    void onReceiveFinished(bool ok, const QString& message);

    LineFactory m_lineFactory;
    OpenFailure::Advice m_openAdvice = OpenFailure::Advice::Window;
    std::unique_ptr<Line> m_line;
    std::unique_ptr<Screen> m_screen;
    std::unique_ptr<PromptWatcher> m_watcher;
    std::unique_ptr<CaptureFile> m_capture;

    LineSettings m_lineSettings;
    FlowControl m_flow = FlowControl::None;
    // The port and device of the open line, for telling what was lost.
    QString m_openedPort;
    QString m_openedDevice;

    HeldNotifications m_held{this};
    bool m_collecting = false;
    QByteArray m_collected;

    XmodemTransfer* m_transfer = nullptr; // a child while it runs, deleted once finished
    // The last finished transfer, kept to hear what follows its end (a late EOT), until the
    // next receive or the line closes.
    QPointer<XmodemTransfer> m_ended;
};
