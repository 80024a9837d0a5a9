/*
 * Builds the main window from the menus, the toolbar, the status bar and a central widget that
 * holds the terminal and the command panel. It registers itself as the session's view, so the
 * session pushes connection, capture and status changes into it, and menu and toolbar actions call
 * the session directly. The layout rule places the widgets again on each resize, show and
 * window-state change, working in design units converted at the screen's dpi. A single-shot timer,
 * re-armed on every tick, updates the clock box.
 */
#include "SessionWindow.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ClockText.h"
#include "CommandPanel.h"
#include "IconPainter.h"
#include "Session.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "TerminalWidget.h"
#include "Units.h"
#include "WakeWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {
// Falls back to 96 when there is no primary screen or it reports a non-positive value, so every
// conversion gets a positive dpi.
double screenDpi() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
// The client area's design size in units of 1/1440 inch; at 96 dpi, 8772 by 5544 units are about
// 585 by 370 pixels.
constexpr int DesignClientWidth = 8772;
constexpr int DesignClientHeight = 5544;
} // namespace

// m_dpi is set in the initializer list, so it is ready for the toolbar, status bar and panel,
// which size themselves with it.
SessionWindow::SessionWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_dpi(screenDpi()),
      m_dialogs(session.prompter(), this) {
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(AppSettings::Name);
    setWindowIcon(IconPainter::windowIcon());

    buildMenus();
    m_toolBar = new SessionToolBar(m_dpi, session, this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_statusBar = new SessionStatusBar(m_dpi, this);
    setStatusBar(m_statusBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // The terminal and the panel are children of the central widget and are positioned by
    // applyLayout, not by a layout manager.
    m_terminal = new TerminalWidget(session.terminal(), m_client);
    connect(m_terminal, &TerminalWidget::keyTyped, &session, &Session::keyTyped);
    m_panel = new CommandPanel(m_dpi, session, m_client);
    m_panel->raise(); // in front of the terminal

    // The clock box changes right after each whole second: one precise wake-up a second
    // instead of polling every millisecond.
    m_clockTimer.setObjectName(QStringLiteral("SysTime"));
    m_clockTimer.setSingleShot(true);
    m_clockTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, &SessionWindow::showClock);

    // From here on the session may call the show methods; the toolbar and status bar they update
    // already exist.
    session.setView(this);
    m_toolBar->setIndicator(false); // the panels keep their design texts until a connection
    // The menu bar's height is added so that the area below it gets the full design height.
    const int menuHeight = menuBar()->sizeHint().height();
    resize(Units::toPixels(DesignClientWidth, m_dpi),
           menuHeight + Units::toPixels(DesignClientHeight, m_dpi));
}

// Detaching keeps the session from calling into a window that is being destroyed.
SessionWindow::~SessionWindow() {
    m_session.setView(nullptr);
}

void SessionWindow::buildMenus() {
    auto item = [](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    Session& s = m_session;
    // The Connect and Disconnect menu items share this one toggle.
    const auto toggle = [&s] { s.toggleConnection(); };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_openLogItem = item(file, "mnuOpenLog", "&Open Log File...");
    connect(m_openLogItem, &QAction::triggered, &s.capture(), &CaptureControl::openLogFile);
    m_closeLogItem = item(file, "mnuCloseLog", "&Close Log File");
    // Starts disabled because no capture runs yet; showCapture then keeps it the opposite of Open
    // Log.
    m_closeLogItem->setEnabled(false);
    connect(m_closeLogItem, &QAction::triggered, &s.capture(), &CaptureControl::closeLogFile);
    separator(file, "M3");
    m_sendTextItem = item(file, "mnuSendText", "&Transmit Text File...");
    m_sendTextItem->setEnabled(false); // until the line opens
    connect(m_sendTextItem, &QAction::triggered, &s.textSender(), &TextFileSender::transmit);
    item(file, "Bar2", " -"); // an item of its own that does nothing, not a separator
    connect(item(file, "mnuFileExit", "E&xit"), &QAction::triggered, &s, &Session::exit);

    QMenu* port = menuBar()->addMenu(QStringLiteral("&ZORV"));
    port->setObjectName(QStringLiteral("mnuPort"));
    m_connectItem = item(port, "mnuOpen", "&Connect to ZORV");
    // Checkable so that showConnection can tick it while the line is open.
    m_connectItem->setCheckable(true);
    connect(m_connectItem, &QAction::triggered, &s, toggle);
    connect(item(port, "mnuDisconnectZORV", "&Disconnect ZORV Session"), &QAction::triggered, &s,
            toggle);
    separator(port, "MBar1");
    connect(item(port, "mnuProperties", "Properties..."), &QAction::triggered, &s,
            [&s] { s.properties().run(); });
}

// ---- Start-up and shut-down

void SessionWindow::load() {
    // Centre on the screen.
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // Half the window's size is subtracted so that its centre, not its corner, lands on the
        // centre of the available area.
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
    m_session.startUp();
    m_terminal->setFocus(); // the user can type into the terminal at once
    armClock();
}

void SessionWindow::closeEvent(QCloseEvent* event) {
    // Asks the session to exit, then checks again. The close goes ahead only once the session has
    // really ended; otherwise the window stays open.
    if (!m_session.ended())
        m_session.exit();
    if (m_session.ended())
        event->accept();
    else
        event->ignore();
}

// ---- Clock

void SessionWindow::armClock() {
    // Re-armed on each tick for the next whole second, so the timer does not drift; at
    // 12:00:00.300 it would wait about 700 ms.
    m_clockTimer.start(ClockText::msToNextSecond(QTime::currentTime()));
}

void SessionWindow::showClock() {
    m_panel->clockBox()->setText(ClockText::systemTime(m_session.clock().now().time()));
    armClock();
}

// ---- Layout

QRect SessionWindow::clientArea() const {
    // Zero when there is no menu bar or it is hidden, so the client area then starts at the
    // window's top.
    const int top =
        menuWidget() && menuWidget()->isVisible() ? menuWidget()->geometry().bottom() + 1 : 0;
    return QRect(0, top, width(), height() - top);
}

LayoutRule::Input SessionWindow::layoutInput() const {
    const QRect client = clientArea();
    auto u = [this](double px) { return Units::fromPixels(px, m_dpi); };
    return {u(m_toolBar->height()), u(m_statusBar->isVisible() ? m_statusBar->height() : 0),
            u(client.width()),      u(client.height()),
            u(m_panel->width()),    u(m_toolBar->indicatorFrame()->width())};
}

void SessionWindow::applyLayout() {
    // No layout while minimized; the window-state change on restore lays the widgets out again.
    if (isMinimized())
        return;
    const LayoutRule::Input in = layoutInput();
    // When the window is too small for the rule, the widgets stay where they were.
    if (!LayoutRule::fits(in))
        return;
    const LayoutRule::Result r = LayoutRule::compute(in);
    auto px = [this](double units) { return Units::toPixels(units, m_dpi); };
    // The rule places things in the client area; the terminal and the panel live in the
    // central widget, which starts below the toolbar.
    const int clientToCentral = m_client->y() - clientArea().top();
    m_terminal->setGeometry(px(r.terminal.x()), px(r.terminal.y()) - clientToCentral,
                            px(r.terminal.width()), px(r.terminal.height()));
    m_panel->move(px(r.panel.x()), px(r.panel.y()) - clientToCentral);
    // The indicator frame is a toolbar child, so it is moved without the central widget's offset.
    m_toolBar->indicatorFrame()->move(px(r.indicator.x()), px(r.indicator.y()));
    m_toolBar->indicatorFrame()->raise();
    m_session.terminal().showEnd();
}

void SessionWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void SessionWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    applyLayout();
}

void SessionWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        applyLayout();
}

// ---- What the session shows

void SessionWindow::showConnection(bool open, const QString& port, const QString& settings) {
    m_connectItem->setChecked(open);
    m_sendTextItem->setEnabled(open);
    m_toolBar->setIndicator(open);
    // m_panelTexts holds every panel's latest text, so each update redraws all three panels with
    // the others unchanged.
    m_panelTexts.showConnection(open, port, settings);
    m_statusBar->showPanels(m_panelTexts);
}

void SessionWindow::showLineSettings(const QString& settings) {
    m_panelTexts.showLineSettings(settings);
    m_statusBar->showPanels(m_panelTexts);
}

void SessionWindow::showStatus(const QString& message) {
    m_panelTexts.showStatus(message);
    m_statusBar->showPanels(m_panelTexts);
}

void SessionWindow::showConnectTime(const QString& text) {
    m_panelTexts.showConnectTime(text);
    m_statusBar->showPanels(m_panelTexts);
}

void SessionWindow::showCapture(bool capturing, const QString& fileTitle) {
    setWindowTitle(capturing ? AppSettings::Name + QStringLiteral(" - ") + fileTitle
                             : AppSettings::Name);
    m_openLogItem->setEnabled(!capturing);
    m_closeLogItem->setEnabled(capturing);
    m_toolBar->showCapture(capturing);
}

void SessionWindow::showWakeWindow() {
    if (!m_wake) { // made once, afterwards only shown and hidden
        m_wake = new WakeWindow(this);
        // Connected only when the wake window is made, so the request is never wired twice.
        connect(m_wake, &WakeWindow::wakeRequested, &m_session, &Session::wake);
    }
    m_wake->show();
}

// Both ask methods pass straight to the dialogs helper, which has this window as its parent.
std::optional<PortPropertiesChoice> SessionWindow::askProperties(const PortPropertiesStart& start) {
    return m_dialogs.askProperties(start);
}

DeploymentOutcome SessionWindow::askDeployment(DeploymentParameters& parameters) {
    return m_dialogs.askDeployment(parameters);
}
