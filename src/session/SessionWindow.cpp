#include "SessionWindow.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ClockText.h"
#include "CommandPanel.h"
#include "ConnectionGuard.h"
#include "IconPainter.h"
#include "Module1.h"
#include "Prompter.h"
#include "SessionStatusBar.h"
#include "SessionToolBar.h"
#include "StartUp.h"
#include "TerminalError.h"
#include "Units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>

namespace {
double screenDpi() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
constexpr int DesignClientWidth = 8772;
constexpr int DesignClientHeight = 5544;
} // namespace

SessionWindow::SessionWindow(Prompter* prompter, Clock* clock,
                             TerminalControl::LineFactory lineFactory, QWidget* parent)
    : QMainWindow(parent), m_prompter(prompter), m_clock(clock), m_dpi(screenDpi()),
      SaxComm1(new TerminalControl(nullptr, std::move(lineFactory))), m_sender(*SaxComm1),
      m_connectClock(m_state, *this, *clock),
      m_toggle(*SaxComm1, *this, *prompter, m_sender, m_connectClock),
      m_commands(*SaxComm1, m_sender, *prompter, *clock), m_shutDown(*SaxComm1, *prompter, *clock) {
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(AppSettings::Name);
    setWindowIcon(IconPainter::windowIcon());
    m_programEnder = [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };

    buildMenus();

    tbrToolBar = new SessionToolBar(m_dpi, this);
    addToolBar(Qt::TopToolBarArea, tbrToolBar);
    connect(tbrToolBar, &SessionToolBar::buttonClick, this, &SessionWindow::tbrToolBar_ButtonClick);
    connect(tbrToolBar->image(true), &IndicatorImage::clicked, this,
            &SessionWindow::imgConnected_Click);
    connect(tbrToolBar->image(false), &IndicatorImage::clicked, this,
            &SessionWindow::imgNotConnected_Click);

    sbrStatus = new SessionStatusBar(m_dpi, this);
    setStatusBar(sbrStatus);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    SaxComm1->setParent(m_client);
    SaxComm1->setObjectName(QStringLiteral("SaxComm1"));
    Frame2 = new CommandPanel(m_dpi, m_client);
    Frame2->raise(); // in front of the terminal
    wirePanel();

    connect(SaxComm1, &TerminalControl::KeyPress, this, &SessionWindow::SaxComm1_KeyPress);
    connect(SaxComm1, &TerminalControl::LineEvent, this, &SessionWindow::SaxComm1_LineEvent);
    connect(SaxComm1, &TerminalControl::TriggerMatched, this,
            &SessionWindow::SaxComm1_TriggerMatched);
    connect(SaxComm1, &TerminalControl::lineLost, this, &SessionWindow::SaxComm1_LineLost);
    connect(SaxComm1, &TerminalControl::captureFailed, this,
            &SessionWindow::SaxComm1_CaptureFailed);

    // The clock box changes right after each whole second: one precise wake-up a second
    // instead of polling every millisecond.
    m_sysTime.setObjectName(QStringLiteral("SysTime"));
    m_sysTime.setSingleShot(true);
    m_sysTime.setTimerType(Qt::PreciseTimer);
    connect(&m_sysTime, &QTimer::timeout, this, &SessionWindow::SysTime_Timer);
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(2000);
    connect(&m_timer2, &QTimer::timeout, this, &SessionWindow::Timer2_Timer);

    setIndicator(false);
    const int menuHeight = menuBar()->sizeHint().height();
    resize(Units::toPixels(DesignClientWidth, m_dpi),
           menuHeight + Units::toPixels(DesignClientHeight, m_dpi));
}

SessionWindow::~SessionWindow() = default;

void SessionWindow::buildMenus() {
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

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(item(file, "mnuOpenLog", "&Open Log File..."), &QAction::triggered, this,
            &SessionWindow::mnuOpenLog_Click);
    QAction* closeLog = item(file, "mnuCloseLog", "&Close Log File");
    closeLog->setEnabled(false);
    connect(closeLog, &QAction::triggered, this, &SessionWindow::mnuCloseLog_Click);
    separator(file, "M3");
    QAction* sendText = item(file, "mnuSendText", "&Transmit Text File...");
    sendText->setEnabled(false);
    connect(sendText, &QAction::triggered, this, &SessionWindow::mnuSendText_Click);
    item(file, "Bar2", " -"); // an item of its own that does nothing, not a separator
    connect(item(file, "mnuFileExit", "E&xit"), &QAction::triggered, this,
            &SessionWindow::mnuFileExit_Click);

    QMenu* port = menuBar()->addMenu(QStringLiteral("&ZORV"));
    port->setObjectName(QStringLiteral("mnuPort"));
    QAction* open = item(port, "mnuOpen", "&Connect to ZORV");
    open->setCheckable(true);
    connect(open, &QAction::triggered, this, &SessionWindow::mnuOpen_Click);
    connect(item(port, "mnuDisconnectZORV", "&Disconnect ZORV Session"), &QAction::triggered, this,
            &SessionWindow::mnuDisconnectZORV_Click);
    separator(port, "MBar1");
    connect(item(port, "mnuProperties", "Properties..."), &QAction::triggered, this,
            &SessionWindow::mnuProperties_Click);
}

void SessionWindow::wirePanel() {
    const QHash<QString, void (SessionWindow::*)()> handlers = {
        {QStringLiteral("cmdSendInterrupt"), &SessionWindow::cmdSendInterrupt_Click},
        {QStringLiteral("cmdShowStatus"), &SessionWindow::cmdShowStatus_Click},
        {QStringLiteral("cmdShowDate"), &SessionWindow::cmdShowDate_Click},
        {QStringLiteral("cmdShowTime"), &SessionWindow::cmdShowTime_Click},
        {QStringLiteral("cmdSetDate"), &SessionWindow::cmdSetDate_Click},
        {QStringLiteral("cmdSetTime"), &SessionWindow::cmdSetTime_Click},
        {QStringLiteral("cmdConfigZORV"), &SessionWindow::cmdConfigZORV_Click},
        {QStringLiteral("cmdXmodemDataDump"), &SessionWindow::cmdXmodemDataDump_Click},
        {QStringLiteral("cmdSaveTextData"), &SessionWindow::cmdSaveTextData_Click},
        {QStringLiteral("cmdViewData"), &SessionWindow::cmdViewData_Click},
        {QStringLiteral("cmdLogNow"), &SessionWindow::cmdLogNow_Click},
    };
    connect(Frame2, &CommandPanel::clicked, this, [this, handlers](const QString& name) {
        if (auto h = handlers.value(name))
            (this->*h)();
    });
    connect(Frame2, &CommandPanel::backgroundClicked, this, &SessionWindow::Frame2_Click);
}

QAction* SessionWindow::menuItem(const QString& name) const {
    return m_menuItems.value(name);
}

void SessionWindow::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const TerminalError& e) {
        m_prompter->message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
    } catch (const std::exception& e) {
        m_prompter->message(QString::fromLocal8Bit(e.what()), Prompter::Buttons::Ok,
                            Prompter::Icon::Warning);
    }
}

bool SessionWindow::connectionGuard() {
    return ConnectionGuard::passes(*SaxComm1, *m_prompter);
}

// ---- Start-up

void SessionWindow::Form_Load() {
    guarded([this] {
        setIndicator(false);
        // Centre on the screen.
        if (const QScreen* s = screen()) {
            const QRect avail = s->availableGeometry();
            move(avail.center() - QPoint(width() / 2, height() / 2));
        }
        StartUp::run(*SaxComm1, AppSettings::loadProperties(), *m_prompter, *m_clock, m_state,
                     module1());
        SaxComm1->setFocus(); // the user can type into the terminal at once
    });
    armSysTime();
}

// ---- Connection

void SessionWindow::mnuOpen_Click() {
    guarded([this] {
        m_toggle.run();
        if (SaxComm1->lineOpen())
            m_lossReported = false;
    });
    // Whatever happened, the menus show the line as it is.
    setConnectMenus(SaxComm1->lineOpen());
}

void SessionWindow::mnuDisconnectZORV_Click() {
    mnuOpen_Click();
}
void SessionWindow::imgConnected_Click() {
    mnuOpen_Click();
}
void SessionWindow::imgNotConnected_Click() {
    mnuOpen_Click();
}

void SessionWindow::showLineState() {
    if (SaxComm1->lineOpen()) {
        m_lossReported = false; // a later loss is news again
        setConnectMenus(true);
        setIndicator(true);
        if (!m_connectClock.timer().isActive())
            m_connectClock.start();
    } else {
        m_toggle.showClosed();
    }
}

void SessionWindow::SaxComm1_LineLost(const QString& reason) {
    m_toggle.showClosed();
    if (m_lossReported)
        return;
    m_lossReported = true;
    m_prompter->message(reason + QStringLiteral("\nZORV Terminal Session disconnected"),
                        Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

void SessionWindow::mnuSendText_Click() {
    // Transmit Text File sends nothing.
}

void SessionWindow::SaxComm1_KeyPress(int keyAscii) {
    if (SaxComm1->receiving()) { // a key on the line would corrupt the download
        m_prompter->beep();
        SaxComm1->setFocus();
        return;
    }
    guarded([&] { m_sender.forwardKey(keyAscii); });
}

// ---- Shut-down

void SessionWindow::endProgram() {
    m_ended = true;
    if (m_programEnder)
        m_programEnder();
}

void SessionWindow::mnuFileExit_Click() {
    if (m_shuttingDown)
        return; // already waiting for the output to drain
    m_shuttingDown = true;
    bool end = true;
    guarded([&] { end = m_shutDown.run(); });
    m_shuttingDown = false;
    if (end)
        endProgram();
}

void SessionWindow::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    event->ignore();
    mnuFileExit_Click();
    if (m_ended)
        event->accept();
}

// ---- Toolbar

void SessionWindow::tbrToolBar_ButtonClick(const QString& key) {
    if (key == QLatin1String("OpenLogFile"))
        mnuOpenLog_Click();
    else if (key == QLatin1String("CloseLogFile"))
        mnuCloseLog_Click();
    else if (key == QLatin1String("Connect"))
        mnuOpen_Click();
    else if (key == QLatin1String("Disconnect"))
        mnuDisconnectZORV_Click();
    else if (key == QLatin1String("Properties"))
        mnuProperties_Click();
    else if (key == QLatin1String("SettingsForXModem"))
        tbrSettingsForXModem_Click();
    else if (key == QLatin1String("XModemDataTransfer"))
        tbrXModemDataTransfer_Click();
}

// ---- Clock

void SessionWindow::armSysTime() {
    m_sysTime.start(ClockText::msToNextSecond(QTime::currentTime()));
}

void SessionWindow::SysTime_Timer() {
    Frame2->showSysTime()->setText(ClockText::systemTime(m_clock->now().time()));
    armSysTime();
}

// ---- Layout

QRect SessionWindow::clientArea() const {
    const int top =
        menuWidget() && menuWidget()->isVisible() ? menuWidget()->geometry().bottom() + 1 : 0;
    return QRect(0, top, width(), height() - top);
}

LayoutRule::Input SessionWindow::layoutInput() const {
    const QRect client = clientArea();
    auto u = [this](double px) { return Units::fromPixels(px, m_dpi); };
    return {u(tbrToolBar->height()), u(sbrStatus->isVisible() ? sbrStatus->height() : 0),
            u(client.width()),       u(client.height()),
            u(Frame2->width()),      u(tbrToolBar->indicatorFrame()->width())};
}

void SessionWindow::applyLayout() {
    if (isMinimized())
        return;
    const LayoutRule::Input in = layoutInput();
    if (!LayoutRule::fits(in))
        return;
    const LayoutRule::Result r = LayoutRule::compute(in);
    auto px = [this](double units) { return Units::toPixels(units, m_dpi); };
    // The rule places things in the client area; the terminal and the panel live in the
    // central widget, which starts below the toolbar.
    const int clientToCentral = m_client->y() - clientArea().top();
    SaxComm1->setGeometry(px(r.terminal.x()), px(r.terminal.y()) - clientToCentral,
                          px(r.terminal.width()), px(r.terminal.height()));
    Frame2->move(px(r.panel.x()), px(r.panel.y()) - clientToCentral);
    tbrToolBar->indicatorFrame()->move(px(r.indicator.x()), px(r.indicator.y()));
    tbrToolBar->indicatorFrame()->raise();
    SaxComm1->setAfterCommand(1);
}

void SessionWindow::Form_Resize() {
    guarded([this] { applyLayout(); });
}

void SessionWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void SessionWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Form_Resize();
}

void SessionWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

// ---- SessionView

void SessionWindow::setStatusPanel(const QString& text) {
    sbrStatus->setPanelText(QStringLiteral("Status"), text);
}

void SessionWindow::setSettingsPanel(const QString& text) {
    sbrStatus->setPanelText(QStringLiteral("Settings"), text);
}

void SessionWindow::setConnectTimePanel(const QString& text) {
    sbrStatus->setPanelText(QStringLiteral("ConnectTime"), text);
}

void SessionWindow::setConnectMenus(bool lineOpen) {
    menuItem(QStringLiteral("mnuOpen"))->setChecked(lineOpen);
    menuItem(QStringLiteral("mnuSendText"))->setEnabled(lineOpen);
}

void SessionWindow::setIndicator(bool connected) {
    tbrToolBar->setIndicator(connected);
}

void SessionWindow::setCaptureState(bool capturing, const QString& fileTitle) {
    setWindowTitle(capturing ? AppSettings::Name + QStringLiteral(" - ") + fileTitle
                             : AppSettings::Name);
    menuItem(QStringLiteral("mnuOpenLog"))->setEnabled(!capturing);
    menuItem(QStringLiteral("mnuCloseLog"))->setEnabled(capturing);
    tbrToolBar->button(QStringLiteral("OpenLogFile"))->setEnabled(!capturing);
    tbrToolBar->button(QStringLiteral("CloseLogFile"))->setEnabled(capturing);
}
