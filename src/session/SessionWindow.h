#pragma once

#include "CaptureControl.h"
#include "CommandSender.h"
#include "ConnectClock.h"
#include "ConnectionToggle.h"
#include "LayoutRule.h"
#include "LineEventHandler.h"
#include "PanelCommands.h"
#include "PromptResponder.h"
#include "SessionState.h"
#include "SessionView.h"
#include "ShutDown.h"
#include "TerminalControl.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

class Clock;
class CommandPanel;
class Prompter;
class QAction;
class SessionStatusBar;
class SessionToolBar;
class WakeWindow;

// The session window. It builds the controls and wires them to the procedures that do the
// work (ConnectionToggle, PanelCommands, StartUp, ShutDown, ...). The handlers carry the names
// of the control and the event; those of the capture, download, line events and dialogs live
// in their own frmTerminal_*.cpp files.
class SessionWindow : public QMainWindow, public SessionView {
    Q_OBJECT
public:
    SessionWindow(Prompter* prompter, Clock* clock, TerminalControl::LineFactory lineFactory = {},
                  QWidget* parent = nullptr);
    ~SessionWindow() override;

    // The pieces the session's procedures work with.
    TerminalControl& comm() { return *SaxComm1; }
    SessionState& state() { return m_state; }
    CommandSender& sender() { return m_sender; }
    Prompter& prompter() { return *m_prompter; }
    const Clock& clock() const { return *m_clock; }
    QTimer& timer2() { return m_timer2; }
    // Capture, prompt responder and line events, made on first use.
    CaptureControl& capture();
    PromptResponder& responder();
    LineEventHandler& lineEvents();
    QTimer& sysTime() { return m_sysTime; }
    ConnectClock& connectClock() { return m_connectClock; }
    ShutDown& shutDown() { return m_shutDown; }
    CommandPanel* commandPanel() const { return Frame2; }
    SessionToolBar* toolBar() const { return tbrToolBar; }
    SessionStatusBar* statusBarPanels() const { return sbrStatus; }
    QAction* menuItem(const QString& name) const;
    double dpi() const { return m_dpi; }

    // The paced command sender.
    void CharToZORV(const QString& cmdString) { m_sender.charToZORV(cmdString); }
    // True when the line is open; otherwise tells the user so.
    bool connectionGuard();
    // Brings menus, indicator, panels and the connect clock in step with the line when the
    // line was opened or closed by other means than the connection toggle.
    void showLineState();

    // Runs what the program does at its end; tests put a recorder here.
    void setProgramEnder(std::function<void()> ender) { m_programEnder = std::move(ender); }
    bool programEnded() const { return m_ended; }

    // The layout rule's input from the window as it is now, in units of 1/1440 inch.
    LayoutRule::Input layoutInput() const;
    // The client area (below the menu bar) in window coordinates.
    QRect clientArea() const;

    // SessionView
    void setStatusPanel(const QString& text) override;
    void setSettingsPanel(const QString& text) override;
    void setConnectTimePanel(const QString& text) override;
    void setConnectMenus(bool lineOpen) override;
    void setIndicator(bool connected) override;
    void setCaptureState(bool capturing, const QString& fileTitle) override;
    void showWakeWindow() override;

public slots:
    void Form_Load();
    void Form_Resize();

    // Session lifecycle.
    void mnuOpen_Click();
    void mnuDisconnectZORV_Click();
    void imgConnected_Click();
    void imgNotConnected_Click();
    void mnuFileExit_Click();
    void mnuProperties_Click();
    void mnuSendText_Click();
    void tbrToolBar_ButtonClick(const QString& key);
    void SysTime_Timer();
    void SaxComm1_KeyPress(int keyAscii);
    void SaxComm1_LineLost(const QString& reason);
    void SaxComm1_CaptureFailed(const QString& message);

    // The command panel (SessionWindow_commands.cpp).
    void Frame2_Click();
    void cmdSendInterrupt_Click();
    void cmdShowStatus_Click();
    void cmdShowDate_Click();
    void cmdShowTime_Click();
    void cmdSetDate_Click();
    void cmdSetTime_Click();
    void cmdLogNow_Click();
    void cmdViewData_Click();

    // Capture (SessionWindow_capture.cpp).
    void mnuOpenLog_Click();
    void mnuCloseLog_Click();
    void cmdSaveTextData_Click();

    // Download and the prompt responder (SessionWindow_download.cpp).
    void cmdXmodemDataDump_Click();
    void SaxComm1_TriggerMatched();
    void tbrSettingsForXModem_Click();
    void tbrXModemDataTransfer_Click();

    // Line events (SessionWindow_lineevents.cpp).
    void SaxComm1_LineEvent();
    void Timer2_Timer();

    // Dialogs (SessionWindow_dialogs.cpp).
    void cmdConfigZORV_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void wirePanel();
    void applyLayout();
    void armSysTime();
    void endProgram();
    // Runs a handler; a failure of the control that it leaves unhandled is shown once in a
    // warning box and the program goes on.
    void guarded(const std::function<void()>& handler);

    Prompter* m_prompter;
    Clock* m_clock;
    double m_dpi = 96;
    SessionState m_state;

    QWidget* m_client = nullptr;
    TerminalControl* SaxComm1 = nullptr;
    CommandPanel* Frame2 = nullptr;
    SessionToolBar* tbrToolBar = nullptr;
    SessionStatusBar* sbrStatus = nullptr;
    QHash<QString, QAction*> m_menuItems;

    QTimer m_sysTime;
    QTimer m_timer2;
    std::unique_ptr<CaptureControl> m_capture;
    std::unique_ptr<PromptResponder> m_responder;
    std::unique_ptr<LineEventHandler> m_lineEvents;
    WakeWindow* m_wake = nullptr;
    CommandSender m_sender;
    ConnectClock m_connectClock;
    ConnectionToggle m_toggle;
    PanelCommands m_commands;
    ShutDown m_shutDown;

    std::function<void()> m_programEnder;
    bool m_ended = false;
    bool m_shuttingDown = false;
    bool m_lossReported = false;
};
