/*
 * Builds the command panel from a fixed design table: a read-only clock box and a column of
 * coloured buttons. Each one is placed in design units that Units::toPixels turns into pixels at
 * the given dpi. Each button is stored under its object name in a hash, for lookup, and in a list
 * kept in table order. This lets the window find the buttons and wire up their clicks. Left clicks
 * on the bare panel are passed on as backgroundClicked.
 */
#include "CommandPanel.h"

#include "Units.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// One row of the design table: the object name, caption, tooltip, back colour, and the rectangle
// in design units.
struct ButtonDesign {
    const char* name;
    const char* caption;
    const char* tooltip;
    QColor back;
    int left, top, width, height;
};

const QColor Pink(255, 128, 255);
const QColor PaleYellow(255, 255, 128);
const QColor PaleCyan(128, 255, 255);
const QColor PaleBlue(192, 192, 255);
const QColor PaleGreen(128, 255, 128);
const QColor Green(0, 192, 0);
const QColor Salmon(255, 128, 128);

// Rows step by 325 units: a 275-unit button plus a 50-unit gap (400, 725, 1050 and so on).
// ShowDate and ShowTime share one row. 25+963 ends at 988, and the second starts at 1013, keeping
// the 25-unit gap. The last row ends at 3325+275=3600, inside DesignHeight.
const ButtonDesign Buttons[] = {
    {"cmdSendInterrupt", "Stop Logging Data", "Send two <Cntl>C's to get instrument's attention",
     Pink, 25, 400, 1950, 275},
    {"cmdShowStatus", "Show Status", "Show ZORV Status", PaleYellow, 25, 725, 1950, 275},
    {"cmdShowDate", "ShowDate", "Show ZORV Date", PaleYellow, 25, 1050, 963, 275},
    {"cmdShowTime", "ShowTime", "Show ZORV Time", PaleYellow, 1013, 1050, 963, 275},
    {"cmdSetDate", "Set Date", "Set ZORV Date", PaleCyan, 25, 1375, 1950, 275},
    {"cmdSetTime", "Set Time", "Set ZORV Time", PaleCyan, 25, 1700, 1950, 275},
    {"cmdConfigZORV", "Configure ZORV", "Configure ZORV for logging data", PaleBlue, 25, 2025, 1950,
     275},
    {"cmdXmodemDataDump", "Transfer Data", "Initiate XModem data transfer", PaleGreen, 25, 2350,
     1950, 275},
    {"cmdSaveTextData", "Save Text Data", "Save data to Text file", Green, 25, 2675, 1950, 275},
    {"cmdViewData", "View Data", "View first 5 blocks of data", Green, 25, 3000, 1950, 275},
    {"cmdLogNow", "Log Now", "Start Logging in 5 seconds", Salmon, 25, 3325, 1950, 275},
};

// One font is shared by the clock box and every button.
QFont panelFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(7.8);
    f.setWeight(QFont::Bold); // 700
    return f;
}

// A raised graphical button in its own back colour; pressed, it sinks.
QString buttonStyle(const QColor& back) {
    const QString c = back.name();
    // light is back lightened to 150%, and dark is back at half brightness. These are the two
    // bevel shades.
    const QString light = back.lighter(150).name();
    const QString dark = back.darker(200).name();
    // Border colours run top, right, bottom, left. Light top and left edges with dark bottom and
    // right edges look raised. Pressed swaps them and moves the caption down 1px, so the button
    // looks sunk.
    return QStringLiteral("QPushButton { background-color: %1; color: black; border: 2px solid;"
                          " border-color: %2 %3 %3 %2; padding: 0px; }"
                          "QPushButton:pressed { border-color: %3 %2 %2 %3; padding-top: 1px; }"
                          "QPushButton:focus { outline: none; }")
        .arg(c, light, dark);
}

} // namespace

CommandPanel::CommandPanel(double dpi, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Frame2"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // The desktop's system colour: the platform offers no such role, so the classic one.
    QPalette pal = palette();
    // The panel fills its background with this palette colour.
    pal.setColor(QPalette::Window, QColor(58, 110, 165));
    setPalette(pal);
    auto px = [dpi](int units) { return Units::toPixels(units, dpi); };
    // The panel's size comes from DesignWidth × DesignHeight through the same conversion as its
    // children.
    resize(px(DesignWidth), px(DesignHeight));
    const QFont font = panelFont();

    // The initial text is only a placeholder until the first clock update.
    m_showSysTime = new QLineEdit(QStringLiteral("ShowSysTime"), this);
    m_showSysTime->setObjectName(QStringLiteral("ShowSysTime"));
    m_showSysTime->setToolTip(QStringLiteral("System Clock Time"));
    m_showSysTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_showSysTime->setReadOnly(true); // rewritten at every tick; typing there means nothing
    m_showSysTime->setFont(font);
    m_showSysTime->setGeometry(px(25), px(25), px(1950), px(300));

    // Captions, names and tooltips are Latin-1 literals from the table.
    for (const ButtonDesign& d : Buttons) {
        auto* b = new QPushButton(QString::fromLatin1(d.caption), this);
        const QString name = QString::fromLatin1(d.name);
        b->setObjectName(name);
        b->setToolTip(QString::fromLatin1(d.tooltip));
        b->setFont(font);
        b->setStyleSheet(buttonStyle(d.back));
        b->setGeometry(px(d.left), px(d.top), px(d.width), px(d.height));
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus with the terminal
        m_buttons.insert(name, b);
        // m_names keeps the table order, which the hash does not.
        m_names << name;
    }
}

void CommandPanel::mousePressEvent(QMouseEvent* event) {
    // Only the left button raises the signal. Every press still reaches QFrame.
    if (event->button() == Qt::LeftButton)
        emit backgroundClicked();
    QFrame::mousePressEvent(event);
}
