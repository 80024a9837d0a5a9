#pragma once

#include "Handshaking.h"
#include "Line.h"
#include "LineSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class Screen;
class ScreenView;
class PromptWatcher;
class CaptureFile;
class XmodemTransfer;
class TransferProgress;

// The serial-terminal control: serial line, screen, keyboard, prompt watching, capture and
// XMODEM-1K receive. Every failing member throws TerminalError; the control itself never
// shows a message box for a member call.
class TerminalControl : public QWidget {
    Q_OBJECT
public:
    // Makes the line on each open; the default makes a QSerialPort line. Tests pass one that
    // returns an in-memory line.
    using LineFactory = std::function<std::unique_ptr<Line>()>;

    explicit TerminalControl(QWidget* parent = nullptr, LineFactory lineFactory = {});
    ~TerminalControl() override;

    // Why output and line changes are refused while a receive runs.
    static inline const QString DownloadRunning =
        QStringLiteral("A download is running: wait for it to end, or cancel it.");

    // Line.
    bool lineOpen() const;
    void setLineOpen(bool open);               // opening resolves CommPort to a device (PortName)
    QString settings() const;                  // the string in force, as it was written
    void setSettings(const QString& settings); // refused while a receive runs, as is handshaking
    QString commPort() const;
    void setCommPort(const QString& port);
    int handshaking() const;
    void setHandshaking(int mode);
    Line* line() const; // the open line, or null (tests play the device through it)

    // Output. Writing with the line closed does nothing and does not fail; while a receive
    // runs it fails with DownloadRunning, as a byte on the line would corrupt the transfer.
    void setSendText(const QString& text); // Latin-1, one byte per character
    void sendBytes(const QByteArray& bytes);
    int pendingOutput() const;
    void discardPendingOutput(); // drops only what was not yet handed to the system

    // Waits N ms while received data keeps flowing; user input waits. Notifications found
    // meanwhile are delivered once the outermost pause has ended and control is back in an
    // event loop, so a handler never runs inside a pause. (A message box is no pause: while
    // one is open, notifications run at once, nested.)
    void setPauseMs(int ms);
    // True while a pause (or a member that reads the line) is under way.
    bool pausing() const { return m_holdDepth > 0; }
    // Runs `work` (commands and pauses) and returns what arrived from the line meanwhile.
    QByteArray collectWhile(const std::function<void()>& work);

    // Screen.
    QString screenText() const;              // lines joined with CR LF
    void setScreenText(const QString& text); // "" clears
    // A line of the program's own on the screen (not sent, not captured), after what is there.
    void showNote(const QString& text);
    void showEnd(); // scrolls to the end of the terminal text

    // Capture: a path starts copying the raw received bytes into the file; "" stops.
    void setCaptureTo(const QString& path);
    QString captureTo() const;

    // Prompt watching.
    QString triggerDelimiter() const;
    void setTriggerDelimiter(const QString& delimiter);
    QString triggerList() const;
    void setTriggerList(const QString& list);
    int triggerIndex() const; // the last prompt reported by triggerMatched
    // The received line that prompt ends, up to its end (what the instrument said with it).
    QString triggerLine() const { return m_triggerLine; }
    int eventCode() const; // the last code reported by lineEvent

    // XMODEM-1K receive into the path; the target is replaced only when the transfer
    // completed, and with the size the sender announced, only when that much came.
    void setReceiveFile(const QString& path, qint64 announcedBytes = -1);
    bool receiving() const;
    // The control's own transfer operation: asks for a file in its own dialog and receives
    // into it; cancelling the dialog does nothing.
    void receiveAskingForFile();
    // Replaces the control's own save dialog (tests).
    void setSaveFileAsker(std::function<QString()> asker);

signals:
    // A key typed into the terminal (the control does not send it).
    void keyPress(int keyAscii);
    // A fault or a modem-signal change of the line, by its line-event code.
    void lineEvent(int code);
    // A watched prompt arrived: its index in the trigger list.
    void triggerMatched(int index);
    // The line was opened or closed. When it went away by itself, `lostReason` names the
    // port, its device and the cause; it is empty when a member call opened or closed it.
    void connectionChanged(bool open, const QString& lostReason);
    // Bytes from the line as they go to the screen (never those of an XMODEM receive).
    void received(const QByteArray& bytes);
    // Writing the capture file failed (e.g. the disk is full); the capture has been stopped.
    void captureFailed(const QString& message);
    void receiveFinished(bool ok, const QString& message);

private:
    struct Notification {
        enum Kind { Trigger, Event, Lost, CaptureFailed } kind;
        int value = 0;
        QString text;
    };

    // While held (a pause, or a member that reads the line), notifications wait and are
    // delivered from the main loop once the outermost hold has ended.
    class Hold {
    public:
        explicit Hold(TerminalControl& comm);
        ~Hold();

    private:
        TerminalControl& m_comm;
    };

    void refuseWhileReceiving() const;
    void attach(Line* line);
    void detachLine();
    void onReceived(const QByteArray& bytes);
    void onLost(const QString& reason);
    void notify(Notification notification);
    void deliverIfIdle();
    void scheduleDelivery();
    void deliverNotifications();

    LineFactory m_lineFactory;
    std::unique_ptr<Line> m_line;
    std::unique_ptr<Screen> m_screen;
    std::unique_ptr<PromptWatcher> m_watcher;
    std::unique_ptr<CaptureFile> m_capture;
    ScreenView* m_view = nullptr;

    LineSettings m_lineSettings;
    QString m_commPort = QStringLiteral("COM1");
    // The port and device of the open line, for telling what was lost.
    QString m_openedPort;
    QString m_openedDevice;
    int m_handshaking = 0;
    QString m_triggerDelimiter = QStringLiteral("|");
    QString m_triggerList;
    int m_triggerIndex = -1;
    QString m_triggerLine;
    int m_eventCode = 0;

    int m_holdDepth = 0;
    bool m_deliveryScheduled = false;
    bool m_collecting = false;
    QByteArray m_collected;
    std::deque<Notification> m_pending;

    // ---- XMODEM-1K receive
    void onReceiveFinished(bool ok, const QString& message);
    void abortReceive(const QString& reason);
    QString askSaveFile();
    XmodemTransfer* m_transfer = nullptr; // a child while it runs, deleted once finished
    TransferProgress* m_progress = nullptr;
    std::function<QString()> m_saveFileAsker;
    // ---- end of XMODEM-1K receive
};
