#pragma once

#include "CaptureControl.h"
#include "CommPort.h"
#include "CommandSender.h"
#include "ConfigureAction.h"
#include "ConnectClock.h"
#include "ConnectionToggle.h"
#include "DeploymentParameters.h"
#include "Download.h"
#include "DownloadActions.h"
#include "GarbleWatch.h"
#include "LineEventHandler.h"
#include "PanelCommands.h"
#include "PromptResponder.h"
#include "PropertiesAction.h"
#include "Reconnection.h"
#include "ShutDown.h"
#include "TerminalEngine.h"
#include "TextFileSender.h"
#include "ViewRelay.h"

#include <QObject>
#include <functional>

class Clock;
class Prompter;

// A terminal session without its window: the terminal and everything that decides
// what is sent to the instrument and what happens in reply. It owns the procedures and
// connects the terminal's notifications to them; the window (or a test's recorder) is its
// view, and forwards each user action straight to the procedure that does it.
class Session : public QObject {
    Q_OBJECT
public:
    Session(Prompter& prompter, const Clock& clock, TerminalEngine::LineFactory lineFactory = {});
    ~Session() override;

    // Where the session shows and asks things; nothing is shown while there is none.
    void setView(SessionView* view) { m_view.setView(view); }

    TerminalEngine& terminal() { return m_terminal; }
    CommPort& port() { return m_port; }
    DeploymentParameters& deployment() { return m_deployment; }
    Prompter& prompter() { return m_prompter; }
    const Clock& clock() const { return m_clock; }

    // The procedures, for the window to connect its controls to.
    CommandSender& sender() { return m_sender; }
    PanelCommands& commands() { return m_commands; }
    CaptureControl& capture() { return m_capture; }
    // The download's one owner, and Transfer Data and the XMODEM tools on the user's side.
    Download& download() { return m_download; }
    DownloadActions& downloadActions() { return m_downloadActions; }
    LineEventHandler& lineEvents() { return m_lineEvents; }
    GarbleWatch& garbleWatch() { return m_garbleWatch; }
    ConnectClock& connectClock() { return m_connectClock; }
    ShutDown& shutDown() { return m_shutDown; }
    PropertiesAction& properties() { return m_properties; }
    ConfigureAction& configuration() { return m_configure; }
    TextFileSender& textSender() { return m_textSender; }
    Reconnection& reconnection() { return m_reconnection; }

    // User actions; a failure each leaves unhandled is shown once and the program goes on.
    void startUp();          // restores the stored settings; the line stays closed
    void toggleConnection(); // Connect, Disconnect and the indicator images
    // Connect's two steps apart, for a job that acts between them (finding the line's speed):
    // opens the port's line and sends nothing; then greets the instrument on the open line
    // (its prompts watched, the connect sequence sent). A failure is told as Connect's is.
    void openLine();
    void greet();
    void wake(); // the wake window's picture
    // Exit and the window's close box: a download on the line is left first (given up, or
    // cancelled on the instrument and followed back to its console speed, its blocks kept),
    // pending output drains, a capture closes, then the program ends unless the user chose
    // Abort. It may return before the program ends; ended() says when it has.
    void exit();
    // The same for a stop signal (SIGTERM at a log-out, SIGHUP, SIGINT): nothing is asked.
    void endBySignal();
    // A second stop signal: nothing waits any more; a receive keeps the blocks that came.
    void endNow();
    bool ended() const { return m_ended; }
    // What ending the program does (quitting the event loop); the program adds closing its
    // windows, tests put a recorder here.
    void setProgramEnder(std::function<void()> ender) { m_programEnder = std::move(ender); }

    // Shows the connection as the line is now: the one source of the display.
    void showConnection();
    // A key the user typed into the terminal: for the instrument, upper-cased; Escape stops a
    // command list that is being sent; refused with a beep while a download runs.
    void keyTyped(int key);

signals:
    // The program ends with something to tell: where the blocks of a download it ended are.
    // The window's user saw it in a box; the program also writes it on its standard error.
    void closingNote(const QString& text);
    // exit(), endBySignal() or endNow() has run to its end.
    void programEnded();

private:
    void connectionChanged(bool open, const QString& lostReason);
    void disconnectAfterDownload();
    void leave(bool ask);
    void finishLeaving(bool ask);
    void end();

    Prompter& m_prompter;
    const Clock& m_clock;
    ViewRelay m_view;
    TerminalEngine m_terminal;
    CommPort m_port;
    DeploymentParameters m_deployment;
    CommandSender m_sender;
    Download m_download;
    DownloadActions m_downloadActions;
    PanelCommands m_commands;
    CaptureControl m_capture;
    PromptResponder m_responder;
    LineEventHandler m_lineEvents;
    GarbleWatch m_garbleWatch;
    ConnectClock m_connectClock;
    ConnectionToggle m_toggle;
    Reconnection m_reconnection;
    PropertiesAction m_properties;
    ConfigureAction m_configure;
    ShutDown m_shutDown;
    TextFileSender m_textSender;

    std::function<void()> m_programEnder;
    bool m_ended = false;
    bool m_shuttingDown = false;
    bool m_lossReported = false;
    bool m_endingShown = false;   // the Status panel says a download is being ended
    bool m_disconnecting = false; // Disconnect waits for a download to be left
};
