/*
 * Builds the command panel from a static table: a read-only clock box across the top, and one
 * styled push button per table row, each placed by converting its design units to pixels at the
 * given dpi. A click on a button calls that row's function on the session. A left click on the
 * bare panel calls the session's panelBackground command. The same table is handed out through
 * buttons(), so others can read the rows the panel was built from.
 */
#include "CommandPanel.h"

#include "Session.h"
#include "Units.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr QRgb Pink = qRgb(255, 128, 255);
constexpr QRgb PaleYellow = qRgb(255, 255, 128);
constexpr QRgb PaleCyan = qRgb(128, 255, 255);
constexpr QRgb PaleBlue = qRgb(192, 192, 255);
constexpr QRgb PaleGreen = qRgb(128, 255, 128);
constexpr QRgb Green = qRgb(0, 192, 0);
constexpr QRgb Salmon = qRgb(255, 128, 128);

using B = CommandPanel::Button;
// Places are in 1/1440 inch. Each row is 275 high and starts 325 below the last, leaving a gap of
// 50, and ShowDate and ShowTime split one row into two halves 963 wide. The lambdas capture
// nothing, so they convert to the plain function pointers the struct holds.
constexpr B Buttons[] = {
    {"cmdSendInterrupt", "Stop Logging Data", "Send two <Cntl>C's to get instrument's attention",
     Pink, 25, 400, 1950, 275, [](Session& s) { s.commands().stopLogging(); }},
    {"cmdShowStatus", "Show Status", "Show ZORV Status", PaleYellow, 25, 725, 1950, 275,
     [](Session& s) { s.commands().showStatus(); }},
    {"cmdShowDate", "ShowDate", "Show ZORV Date", PaleYellow, 25, 1050, 963, 275,
     [](Session& s) { s.commands().showDate(); }},
    {"cmdShowTime", "ShowTime", "Show ZORV Time", PaleYellow, 1013, 1050, 963, 275,
     [](Session& s) { s.commands().showTime(); }},
    {"cmdSetDate", "Set Date", "Set ZORV Date", PaleCyan, 25, 1375, 1950, 275,
     [](Session& s) { s.commands().setDate(); }},
    {"cmdSetTime", "Set Time", "Set ZORV Time", PaleCyan, 25, 1700, 1950, 275,
     [](Session& s) { s.commands().setTime(); }},
    {"cmdConfigZORV", "Configure ZORV", "Configure ZORV for logging data", PaleBlue, 25, 2025, 1950,
     275, [](Session& s) { s.configuration().run(); }},
    {"cmdXmodemDataDump", "Transfer Data", "Initiate XModem data transfer", PaleGreen, 25, 2350,
     1950, 275, [](Session& s) { s.downloadActions().transferData(); }},
    {"cmdSaveTextData", "Save Text Data", "Save data to Text file", Green, 25, 2675, 1950, 275,
     [](Session& s) { s.capture().saveTextData(); }},
    {"cmdViewData", "View Data", "View first 5 blocks of data", Green, 25, 3000, 1950, 275,
     [](Session& s) { s.commands().viewData(); }},
    {"cmdLogNow", "Log Now", "Start Logging in 5 seconds", Salmon, 25, 3325, 1950, 275,
     [](Session& s) { s.commands().logNow(); }},
};

QFont panelFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(7.8);
    f.setWeight(QFont::Bold); // 700
    return f;
}

// A raised graphical button in its own back colour; pressed, it sinks.
QString buttonStyle(const QColor& back) {
    // The top and left borders take the lighter shade (150 makes it 50% lighter) and the bottom
    // and right the darker one (200 makes it half as bright). When pressed, the two swap and the
    // caption moves down a pixel.
    const QString c = back.name();
    const QString light = back.lighter(150).name();
    const QString dark = back.darker(200).name();
    return QStringLiteral("QPushButton { background-color: %1; color: black; border: 2px solid;"
                          " border-color: %2 %3 %3 %2; padding: 0px; }"
                          "QPushButton:pressed { border-color: %3 %2 %2 %3; padding-top: 1px; }"
                          "QPushButton:focus { outline: none; }")
        .arg(c, light, dark);
}

} // namespace

// Hands out the same static table the constructor builds from, so callers see each button's name,
// place and action.
std::span<const CommandPanel::Button> CommandPanel::buttons() {
    return Buttons;
}

CommandPanel::CommandPanel(double dpi, Session& session, QWidget* parent)
    : QFrame(parent), m_session(session) {
    setObjectName(QStringLiteral("Frame2"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // The desktop's system colour: the platform offers no such role, so the classic one.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(58, 110, 165));
    setPalette(pal);
    auto px = [dpi](int units) { return Units::toPixels(units, dpi); };
    resize(px(DesignWidth), px(DesignHeight));
    const QFont font = panelFont();

    // Shows its own object name as text until something writes the time into it.
    m_clockBox = new QLineEdit(QStringLiteral("ShowSysTime"), this);
    m_clockBox->setObjectName(QStringLiteral("ShowSysTime"));
    m_clockBox->setToolTip(QStringLiteral("System Clock Time"));
    m_clockBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_clockBox->setReadOnly(true); // rewritten at every tick; typing there means nothing
    m_clockBox->setFont(font);
    m_clockBox->setGeometry(px(25), px(25), px(1950), px(300));

    // Buttons are created in table order, which is also their default tab order.
    for (const Button& d : Buttons) {
        auto* b = new QPushButton(QString::fromLatin1(d.caption), this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setToolTip(QString::fromLatin1(d.tooltip));
        b->setFont(font);
        b->setStyleSheet(buttonStyle(QColor(d.colour)));
        b->setGeometry(px(d.left), px(d.top), px(d.width), px(d.height));
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus with the terminal
        // Each connection captures this panel and the row's function pointer by value, and passes
        // the panel's session reference to it.
        connect(b, &QPushButton::clicked, this, [this, click = d.click] { click(m_session); });
    }
}

// Only the left button triggers the command, but every click still reaches QFrame.
void CommandPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_session.commands().panelBackground();
    QFrame::mousePressEvent(event);
}
