/*
 * Builds the session window's menus, toolbar, status bar, terminal and command panel, and wires
 * each control's signal straight to the session or one of its parts. It then registers itself as
 * the session's view, so the session updates those controls through the show and ask methods.
 * Window sizes are converted to layout units, LayoutRule places the terminal, panel and indicator,
 * and the results are converted back to pixels and applied on every resize, show and state change.
 * A single-shot timer, re-armed on each timeout, updates the clock box once a second.
 */
#include "SessionWindow.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ClockText.h"
#include "CommandPanel.h"
#include "DeploymentDialog.h"
#include "IconPainter.h"
#include "PropertiesDialog.h"
#include "Session.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "TerminalWidget.h"
#include "Units.h"
#include "WakeWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace {
// Logical DPI of the primary screen; it falls back to 96 when there is no screen or it reports
// zero or less, so the unit conversions always get a positive DPI.
double screenDpi() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
// Client area size in layout units; at 96 dpi and 1/1440 inch per unit, 8772 by 5544 comes to
// about 585 by 370 pixels.
constexpr int DesignClientWidth = 8772;
constexpr int DesignClientHeight = 5544;
} // namespace

SessionWindow::SessionWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_dpi(screenDpi()) {
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(AppSettings::Name);
    setWindowIcon(IconPainter::windowIcon());

    buildMenus();
    m_toolBar = new SessionToolBar(m_dpi, this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Runs only after the toolbar is made, since it looks up the toolbar's buttons.
    connectToolBar();
    m_statusBar = new SessionStatusBar(m_dpi, this);
    setStatusBar(m_statusBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    m_terminal = new TerminalWidget(session.terminal(), m_client);
    // Keys typed into the terminal go to the session, not to the line directly.
    connect(m_terminal, &TerminalWidget::keyTyped, &session, &Session::keyTyped);
    m_panel = new CommandPanel(m_dpi, m_client);
    m_panel->raise(); // in front of the terminal
    connectPanel();

    // The clock box changes right after each whole second: one precise wake-up a second
    // instead of polling every millisecond.
    m_clockTimer.setObjectName(QStringLiteral("SysTime"));
    // Single-shot: showClock re-arms it with a fresh wait each time, so the tick stays on the
    // second instead of drifting.
    m_clockTimer.setSingleShot(true);
    m_clockTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_clockTimer, &QTimer::timeout, this, &SessionWindow::showClock);

    // Registered only once every control exists, because the session may call the show methods,
    // which touch the menus, toolbar and status bar.
    session.setView(this);
    m_toolBar->setIndicator(false); // the panels keep their design texts until a connection
    // The design size is the client area, so the menu bar's height is added to get the window
    // height.
    const int menuHeight = menuBar()->sizeHint().height();
    resize(Units::toPixels(DesignClientWidth, m_dpi),
           menuHeight + Units::toPixels(DesignClientHeight, m_dpi));
}

SessionWindow::~SessionWindow() {
    // Unregisters the view so the session calls nothing on a window being destroyed.
    m_session.setView(nullptr);
}

void SessionWindow::buildMenus() {
    // Every action, separators included, is filed under its object name in m_menuItems, which
    // menuItem(name) reads.
    auto item = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        m_menuItems.insert(a->objectName(), a);
        return a;
    };
    auto separator = [this](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        m_menuItems.insert(a->objectName(), a);
    };
    Session& s = m_session;

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(item(file, "mnuOpenLog", "&Open Log File..."), &QAction::triggered, &s.capture(),
            &CaptureControl::openLogFile);
    QAction* closeLog = item(file, "mnuCloseLog", "&Close Log File");
    closeLog->setEnabled(false);
    connect(closeLog, &QAction::triggered, &s.capture(), &CaptureControl::closeLogFile);
    separator(file, "M3");
    QAction* sendText = item(file, "mnuSendText", "&Transmit Text File...");
    sendText->setEnabled(false); // until the line opens
    connect(sendText, &QAction::triggered, &s.textSender(), &TextFileSender::transmit);
    item(file, "Bar2", " -"); // an item of its own that does nothing, not a separator
    connect(item(file, "mnuFileExit", "E&xit"), &QAction::triggered, &s, &Session::exit);

    QMenu* port = menuBar()->addMenu(QStringLiteral("&ZORV"));
    port->setObjectName(QStringLiteral("mnuPort"));
    QAction* open = item(port, "mnuOpen", "&Connect to ZORV");
    // Checkable so the item can show the line's state; showConnection sets the check from the real
    // state, whatever a click toggled it to.
    open->setCheckable(true);
    connect(open, &QAction::triggered, &s, &Session::toggleConnection);
    // Disconnect routes to the same toggle as Connect, so which item is clicked does not choose
    // the direction.
    connect(item(port, "mnuDisconnectZORV", "&Disconnect ZORV Session"), &QAction::triggered, &s,
            &Session::toggleConnection);
    separator(port, "MBar1");
    connect(item(port, "mnuProperties", "Properties..."), &QAction::triggered, this,
            [&s] { s.properties().run(); });
}

void SessionWindow::connectToolBar() {
    Session& s = m_session;
    // Keys must match the toolbar's Items table; an unknown key gives a null action and the
    // connect fails.
    auto on = [this](const char* key) { return m_toolBar->button(QString::fromLatin1(key)); };
    connect(on("OpenLogFile"), &QAction::triggered, &s.capture(), &CaptureControl::openLogFile);
    connect(on("CloseLogFile"), &QAction::triggered, &s.capture(), &CaptureControl::closeLogFile);
    connect(on("Connect"), &QAction::triggered, &s, &Session::toggleConnection);
    connect(on("Disconnect"), &QAction::triggered, &s, &Session::toggleConnection);
    connect(on("Properties"), &QAction::triggered, this, [&s] { s.properties().run(); });
    connect(on("SettingsForXModem"), &QAction::triggered, &s.download(),
            &DownloadActions::settingsForXModem);
    connect(on("XModemDataTransfer"), &QAction::triggered, &s.download(),
            &DownloadActions::xmodemDataTransfer);
    // Both indicator images toggle the connection; only the shown one can take the click, since
    // the other is hidden.
    for (bool connected : {true, false})
        connect(m_toolBar->image(connected), &IndicatorImage::clicked, &s,
                &Session::toggleConnection);
}

void SessionWindow::connectPanel() {
    Session& s = m_session;
    PanelCommands* commands = &s.commands();
    auto button = [this](const char* name) { return m_panel->button(QString::fromLatin1(name)); };
    // Connects a panel button, found by name, to a PanelCommands member that takes no arguments;
    // the names must match CommandPanel's buttons.
    auto wire = [&](const char* name, void (PanelCommands::*command)()) {
        connect(button(name), &QPushButton::clicked, commands, command);
    };
    wire("cmdSendInterrupt", &PanelCommands::stopLogging);
    wire("cmdShowStatus", &PanelCommands::showStatus);
    wire("cmdShowDate", &PanelCommands::showDate);
    wire("cmdShowTime", &PanelCommands::showTime);
    wire("cmdSetDate", &PanelCommands::setDate);
    wire("cmdSetTime", &PanelCommands::setTime);
    wire("cmdLogNow", &PanelCommands::logNow);
    wire("cmdViewData", &PanelCommands::viewData);
    connect(button("cmdConfigZORV"), &QPushButton::clicked, this,
            [&s] { s.configuration().run(); });
    connect(button("cmdXmodemDataDump"), &QPushButton::clicked, &s.download(),
            &DownloadActions::transferData);
    connect(button("cmdSaveTextData"), &QPushButton::clicked, &s.capture(),
            &CaptureControl::saveTextData);
    // A click on the panel outside its buttons.
    connect(m_panel, &CommandPanel::backgroundClicked, commands, &PanelCommands::panelBackground);
}

// ---- Start-up and shut-down

void SessionWindow::load() {
    // Centre on the screen.
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // Puts the window's centre on the available area's centre; with 1920 by 1040 available,
        // QRect::center gives (959, 519), so a 600 by 400 window moves to (659, 319).
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
    // The session starts up only once the window has its place; focus and the clock follow.
    m_session.startUp();
    m_terminal->setFocus(); // the user can type into the terminal at once
    armClock();
}

void SessionWindow::closeEvent(QCloseEvent* event) {
    // Exit runs only if the session has not ended yet, so a close after Exit does not run the
    // shut-down twice.
    if (!m_session.ended())
        m_session.exit();
    // Exit may leave the session going; the close is then ignored and the window stays open.
    if (m_session.ended())
        event->accept();
    else
        event->ignore();
}

// ---- Clock

void SessionWindow::armClock() {
    m_clockTimer.start(ClockText::msToNextSecond(QTime::currentTime()));
}

void SessionWindow::showClock() {
    // Shows the session clock's time, while the wait before each update is counted from the system
    // time; the re-arm right after keeps one update per second.
    m_panel->showSysTime()->setText(ClockText::systemTime(m_session.clock().now().time()));
    armClock();
}

// ---- Layout

QRect SessionWindow::clientArea() const {
    // QRect's bottom() is inclusive, hence the +1: a menu bar at y 0 and 22 high has bottom 21, so
    // the client area starts at 22. With no visible menu the area starts at the top.
    const int top =
        menuWidget() && menuWidget()->isVisible() ? menuWidget()->geometry().bottom() + 1 : 0;
    return QRect(0, top, width(), height() - top);
}

LayoutRule::Input SessionWindow::layoutInput() const {
    const QRect client = clientArea();
    auto u = [this](double px) { return Units::fromPixels(px, m_dpi); };
    // All values are in layout units; a hidden status bar counts as zero height, so the rule sees
    // no status bar.
    return {u(m_toolBar->height()), u(m_statusBar->isVisible() ? m_statusBar->height() : 0),
            u(client.width()),      u(client.height()),
            u(m_panel->width()),    u(m_toolBar->indicatorFrame()->width())};
}

void SessionWindow::applyLayout() {
    // Sizes mean nothing while minimized; changeEvent lays out again on restore.
    if (isMinimized())
        return;
    const LayoutRule::Input in = layoutInput();
    // When the rule says the window is too small, the controls keep their last places.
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
    // No offset here: the frame is a child of the toolbar, not of the central widget.
    m_toolBar->indicatorFrame()->move(px(r.indicator.x()), px(r.indicator.y()));
    // Raised again after moving, so it stays above the toolbar's buttons.
    m_toolBar->indicatorFrame()->raise();
    m_session.terminal().showEnd();
}

void SessionWindow::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so the new size is in place before the layout reads it.
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void SessionWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    applyLayout();
}

void SessionWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Needed for a restore from minimized, when applyLayout had returned early.
    if (event->type() == QEvent::WindowStateChange)
        applyLayout();
}

// ---- What the session shows

void SessionWindow::showConnection(bool open, const QString& port, const QString& settings) {
    // The check follows the real line state, whichever item or button caused the change.
    menuItem(QStringLiteral("mnuOpen"))->setChecked(open);
    menuItem(QStringLiteral("mnuSendText"))->setEnabled(open);
    m_toolBar->setIndicator(open);
    m_statusBar->setPanelText(QStringLiteral("Status"), statusPanel(port));
    m_statusBar->setPanelText(QStringLiteral("Settings"), settingsPanel(settings));
    // When the line is closed, the connect time is emptied here, so callers need not do it.
    if (!open)
        showConnectTime(QString());
}

void SessionWindow::showLineSettings(const QString& settings) {
    m_statusBar->setPanelText(QStringLiteral("Settings"), settingsPanel(settings));
}

void SessionWindow::showStatus(const QString& message) {
    m_statusBar->setPanelText(QStringLiteral("Status"), statusPanel(message));
}

void SessionWindow::showConnectTime(const QString& text) {
    m_statusBar->setPanelText(QStringLiteral("ConnectTime"), text);
}

void SessionWindow::showCapture(bool capturing, const QString& fileTitle) {
    // While capturing, the file title follows the program name, joined by " - ".
    setWindowTitle(capturing ? AppSettings::Name + QStringLiteral(" - ") + fileTitle
                             : AppSettings::Name);
    // Open and Close are set opposite to each other, in both the menu and the toolbar.
    menuItem(QStringLiteral("mnuOpenLog"))->setEnabled(!capturing);
    menuItem(QStringLiteral("mnuCloseLog"))->setEnabled(capturing);
    m_toolBar->button(QStringLiteral("OpenLogFile"))->setEnabled(!capturing);
    m_toolBar->button(QStringLiteral("CloseLogFile"))->setEnabled(capturing);
}

void SessionWindow::showWakeWindow() {
    if (!m_wake) { // made once, afterwards only shown and hidden
        m_wake = new WakeWindow(this);
        // Connected only when the window is made, so showing it again adds no duplicate
        // connection.
        connect(m_wake, &WakeWindow::wakeRequested, &m_session, &Session::wake);
    }
    m_wake->show();
}

std::optional<PortPropertiesChoice> SessionWindow::askProperties(const PortPropertiesStart& start) {
    PropertiesDialog dialog(start, this);
    // Any result but Accepted, such as Cancel or closing the dialog, gives no choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

DeploymentOutcome SessionWindow::askDeployment(DeploymentParameters& parameters) {
    DeploymentDialog dialog(parameters, m_session.prompter(), this);
    // The result of exec is not used; the outcome is read from the dialog after it closes.
    dialog.exec();
    return dialog.outcome();
}
