/*
 * Builds the session toolbar from a constant table of buttons and separators and wires each
 * button's click to a session procedure. It also lays the connection indicator over the bar as two
 * stacked, clickable images of the same size. The Open and Close Log actions are remembered so
 * that showCapture can flip them, and setIndicator decides which image is in front and visible.
 * Every click handler captures the session by reference, so the session must outlive the toolbar.
 */
#include "SessionToolBar.h"

#include "IconPainter.h"
#include "Session.h"
#include "Units.h"

#include <QMouseEvent>

void IndicatorImage::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the label counts, so pressing on the image and dragging
    // off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

namespace {
using P = IconPainter::Picture;
// The two buttons whose state follows the capture.
enum class Role { Other, OpenLog, CloseLog };
// One row of the table; the role marks the two rows whose actions the constructor keeps.
struct ToolButton {
    const char* key; // the design's key, the action's objectName; nullptr: a separator
    const char* description;
    const char* tooltip;
    P picture;
    bool enabled;
    void (*click)(Session&);
    Role role = Role::Other;
};
// Eleven rows in toolbar order. A row with a null key becomes a separator, and its other fields
// are not read.
constexpr ToolButton Items[] = {
    {nullptr, nullptr, nullptr, P::OpenFolder, true, nullptr},
    {"OpenLogFile", "Open Log File...", "Open File to Capture ZORV Session Text", P::OpenFolder,
     true, [](Session& s) { s.capture().openLogFile(); }, Role::OpenLog},
    {"CloseLogFile", "Close Log File", "Close Capture File", P::ClosedFolder, false,
     [](Session& s) { s.capture().closeLogFile(); }, Role::CloseLog},
    {nullptr, nullptr, nullptr, P::OpenFolder, true, nullptr},
    {"Connect", "", "Connect to ZORV", P::NotePage, true, [](Session& s) { s.toggleConnection(); }},
    {"Disconnect", "", "Disconnect ZORV Session", P::ClosedFolder, true,
     [](Session& s) { s.toggleConnection(); }},
    {nullptr, nullptr, nullptr, P::OpenFolder, true, nullptr},
    {"Properties", "Properties...", "Set Communication Port Properties", P::HandOnForm, true,
     [](Session& s) { s.properties().run(); }},
    {nullptr, nullptr, nullptr, P::OpenFolder, true, nullptr},
    {"SettingsForXModem", "SettingsForXModem", "Change Comm port settings for XModem data transfer",
     P::Lightning, true, [](Session& s) { s.downloadActions().downloadSettingsByHand(); }},
    {"XModemDataTransfer", "XModemDataTransfer", "Initiate XModem Data Transfer", P::Globe, true,
     [](Session& s) { s.downloadActions().receiveFileByHand(); }},
};
} // namespace

SessionToolBar::SessionToolBar(double dpi, Session& session, QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("tbrToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolButton& d : Items) {
        if (!d.key) {
            addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(d.key);
        QAction* a = addAction(QIcon(IconPainter::toolbarPicture(d.picture)), QString());
        a->setObjectName(key);
        // The key is stored both as the object name and as the action's data.
        a->setData(key);
        a->setToolTip(QString::fromLatin1(d.tooltip));
        a->setStatusTip(QString::fromLatin1(d.description)); // carried, never read
        a->setEnabled(d.enabled);
        // The buttons show only a picture: a screen reader says the tooltip instead.
        if (QWidget* button = widgetForAction(a))
            button->setAccessibleName(a->toolTip());
        // The function pointer is copied into the lambda, but the session is captured by
        // reference, so it must outlive this connection.
        connect(a, &QAction::triggered, this, [&session, click = d.click] { click(session); });
        if (d.role == Role::OpenLog)
            m_openLog = a;
        else if (d.role == Role::CloseLog)
            m_closeLog = a;
    }

    // The indicator is square: 240 units are a sixth of an inch, so at 96 dpi each side is 16
    // pixels.
    const int side = Units::toPixels(IndicatorUnits, dpi);
    // The frame is a plain child of the toolbar rather than an action, so the window's layout code
    // moves it by hand.
    m_indicatorFrame = new QWidget(this);
    m_indicatorFrame->setObjectName(QStringLiteral("Frame1"));
    m_indicatorFrame->resize(side, side);
    auto makeImage = [&](bool connected) {
        auto* img = new IndicatorImage(m_indicatorFrame);
        img->setObjectName(connected ? QStringLiteral("imgConnected")
                                     : QStringLiteral("imgNotConnected"));
        img->setPixmap(IconPainter::indicator(connected));
        // Scaled contents stretch the pixmap to fill the square, whatever the pixmap's own size.
        img->setScaledContents(true);
        img->setToolTip(QStringLiteral("Toggles Port"));
        img->setAccessibleName(img->toolTip());
        img->setAccessibleDescription(connected ? tr("Connected") : tr("Not connected"));
        img->setGeometry(0, 0, side, side);
        return img;
    };
    m_connectedImage = makeImage(true);
    m_notConnectedImage = makeImage(false);
    // Raised above the toolbar's other children so that the images can take clicks.
    m_indicatorFrame->raise();
    for (IndicatorImage* img : {m_connectedImage, m_notConnectedImage})
        connect(img, &IndicatorImage::clicked, this, [&session] { session.toggleConnection(); });
}

void SessionToolBar::showCapture(bool capturing) {
    m_openLog->setEnabled(!capturing);
    m_closeLog->setEnabled(capturing);
}

void SessionToolBar::setIndicator(bool connected) {
    // Both images have the same geometry, so only their stacking order and visibility tell which
    // state is shown.
    IndicatorImage* front = image(connected);
    IndicatorImage* back = image(!connected);
    front->raise();
    front->show();
    back->hide(); // under the front one anyway; hidden it cannot take a click either
}

bool SessionToolBar::indicatorShowsConnected() const {
    // Both conditions are required: with both images visible, or both hidden, the indicator reads
    // as not connected.
    return !m_connectedImage->isHidden() && m_notConnectedImage->isHidden();
}
