#pragma once

#include "LayoutRule.h"
#include "SessionDialogs.h"
#include "SessionView.h"
#include "StatusPanels.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class CommandPanel;
class QAction;
class Session;
class SessionStatusBar;
class SessionToolBar;
class TerminalWidget;
class WakeWindow;

// The session window (frmTerminal): menus, toolbar, the terminal, the command panel, the
// status bar and the PC clock. It shows what its session tells it and forwards each user
// action straight to the procedure that does it; it decides nothing about the instrument.
class SessionWindow : public QMainWindow, public SessionView {
    Q_OBJECT
public:
    // The session must outlive the window; the window places the session's terminal in it.
    explicit SessionWindow(Session& session, QWidget* parent = nullptr);
    ~SessionWindow() override;

    // Centres the window, runs the session's start-up and starts the clock.
    void load();

    Session& session() { return m_session; }
    CommandPanel* commandPanel() const { return m_panel; }
    TerminalWidget* terminalWidget() const { return m_terminal; }
    SessionToolBar* toolBar() const { return m_toolBar; }
    SessionStatusBar* statusBarPanels() const { return m_statusBar; }
    QTimer& clockTimer() { return m_clockTimer; }
    double dpi() const { return m_dpi; }
    // The PC clock's tick: the clock box shows the time of day.
    void showClock();

    // The layout rule's input from the window as it is now, in units of 1/1440 inch.
    LayoutRule::Input layoutInput() const;
    // The client area (below the menu bar) in window coordinates.
    QRect clientArea() const;

    // SessionView
    void showConnection(bool open, const QString& port, const QString& settings) override;
    void showLineSettings(const QString& settings) override;
    void showStatus(const QString& message) override;
    void showConnectTime(const QString& text) override;
    void showCapture(bool capturing, const QString& fileTitle) override;
    void showWakeWindow() override;
    std::optional<PortPropertiesChoice> askProperties(const PortPropertiesStart& start) override;
    DeploymentOutcome askDeployment(DeploymentParameters& parameters) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void applyLayout();
    void armClock();

    Session& m_session;
    double m_dpi = 96;
    SessionDialogs m_dialogs;
    StatusPanels m_panelTexts; // what the status bar shows
    QWidget* m_client = nullptr;
    TerminalWidget* m_terminal = nullptr;
    CommandPanel* m_panel = nullptr;
    SessionToolBar* m_toolBar = nullptr;
    SessionStatusBar* m_statusBar = nullptr;
    // The menu items whose state follows the session.
    QAction* m_openLogItem = nullptr;
    QAction* m_closeLogItem = nullptr;
    QAction* m_sendTextItem = nullptr;
    QAction* m_connectItem = nullptr;
    QTimer m_clockTimer;
    QPointer<WakeWindow> m_wake;
};
