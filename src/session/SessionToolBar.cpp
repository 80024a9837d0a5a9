/*
 * Builds the session's top toolbar from a fixed table of buttons and separators, keeping each
 * button's action under its key for lookup. It also places a square connection indicator frame
 * over the toolbar, holding two stacked images. setIndicator shows one image and hides the other,
 * and indicatorShowsConnected reads that state back. Each image emits clicked on a left-button
 * release inside it.
 */
#include "SessionToolBar.h"

#include "IconPainter.h"
#include "Units.h"

#include <QMouseEvent>

void IndicatorImage::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when the left button is released over the label, so pressing and then
    // dragging off it emits nothing; the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

namespace {
using P = IconPainter::Picture;
// One row of Items; a row with a null key becomes a separator and its other fields are ignored.
struct ButtonDesign {
    const char* key; // nullptr: a separator
    const char* description;
    const char* tooltip;
    P picture;
    bool enabled;
};
// The order here is the order on the toolbar: eleven entries, four of them separators and seven
// buttons.
const ButtonDesign Items[] = {
    {nullptr, nullptr, nullptr, P::OpenFolder, true},
    {"OpenLogFile", "Open Log File...", "Open File to Capture ZORV Session Text", P::OpenFolder,
     true},
    {"CloseLogFile", "Close Log File", "Close Capture File", P::ClosedFolder, false},
    {nullptr, nullptr, nullptr, P::OpenFolder, true},
    {"Connect", "", "Connect to ZORV", P::NotePage, true},
    {"Disconnect", "", "Disconnect ZORV Session", P::ClosedFolder, true},
    {nullptr, nullptr, nullptr, P::OpenFolder, true},
    {"Properties", "Properties...", "Set Communication Port Properties", P::HandOnForm, true},
    {nullptr, nullptr, nullptr, P::OpenFolder, true},
    {"SettingsForXModem", "SettingsForXModem", "Change Comm port settings for XModem data transfer",
     P::Lightning, true},
    {"XModemDataTransfer", "XModemDataTransfer", "Initiate XModem Data Transfer", P::Globe, true},
};
} // namespace

SessionToolBar::SessionToolBar(double dpi, QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("tbrToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ButtonDesign& d : Items) {
        if (!d.key) {
            addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(d.key);
        // The text stays empty because the style shows pictures alone.
        QAction* a = addAction(QIcon(IconPainter::toolbarPicture(d.picture)), QString());
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(QString::fromLatin1(d.tooltip));
        a->setStatusTip(QString::fromLatin1(d.description)); // carried, never read
        a->setEnabled(d.enabled);
        // The buttons show only a picture: a screen reader says the tooltip instead.
        if (QWidget* button = widgetForAction(a))
            button->setAccessibleName(a->toolTip());
        // button(key) looks actions up here; an unknown key gives nullptr from QHash::value.
        m_buttons.insert(key, a);
    }

    // Side of the square indicator in pixels; with the 1/1440-inch units the layout input uses,
    // 240 units at 96 dpi come to 16 pixels.
    const int side = Units::toPixels(IndicatorUnits, dpi);
    // The frame is a plain child of the toolbar, not one of its actions, so the toolbar never lays
    // it out; the window's layout moves it.
    m_frame1 = new QWidget(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->resize(side, side);
    auto makeImage = [&](bool connected) {
        auto* img = new IndicatorImage(m_frame1);
        img->setObjectName(connected ? QStringLiteral("imgConnected")
                                     : QStringLiteral("imgNotConnected"));
        img->setPixmap(IconPainter::indicator(connected));
        img->setScaledContents(true);
        img->setToolTip(QStringLiteral("Toggles Port"));
        img->setAccessibleName(img->toolTip());
        img->setAccessibleDescription(connected ? tr("Connected") : tr("Not connected"));
        // Both images fill the whole frame at the same spot, stacked, so which one shows depends
        // on raising and hiding.
        img->setGeometry(0, 0, side, side);
        return img;
    };
    m_imgConnected = makeImage(true);
    m_imgNot = makeImage(false);
    // Keeps the frame above the toolbar's buttons where they overlap.
    m_frame1->raise();
}

void SessionToolBar::setIndicator(bool connected) {
    IndicatorImage* front = image(connected);
    IndicatorImage* back = image(!connected);
    front->raise();
    front->show();
    back->hide(); // under the front one anyway; hidden it cannot take a click either
}

bool SessionToolBar::indicatorShowsConnected() const {
    // Uses isHidden, the explicit hide flag, rather than isVisible, so the answer holds before the
    // toolbar is shown; before any setIndicator call neither image is hidden and the result is
    // false.
    return !m_imgConnected->isHidden() && m_imgNot->isHidden();
}
