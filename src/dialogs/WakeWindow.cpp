#include "WakeWindow.h"

#include "Twips.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

WakeWindow::WakeWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_wakeButton(new QToolButton(this)) {
    setObjectName(QStringLiteral("WakeZORV"));
    setWindowTitle(Caption);
    // The program's icon, as the session window carries it.
    setWindowIcon(parent ? parent->window()->windowIcon() : QApplication::windowIcon());
    setModal(false);
    setSizeGripEnabled(false);
    const Twips twips = Twips::forWidget(parent ? parent : this);
    resize(twips.size(ClientWidth, ClientHeight));

    m_wakeButton->setObjectName(QStringLiteral("WakeUpPic"));
    m_wakeButton->setGeometry(twips.rect(ButtonLeft, ButtonTop, ButtonWidth, ButtonHeight));
    m_wakeButton->setAutoRaise(true);
    m_wakeButton->setFocusPolicy(Qt::StrongFocus);
    m_wakeButton->setIcon(QIcon(wakePicture()));
    m_wakeButton->setIconSize(m_wakeButton->size() - QSize(2, 2));
    m_wakeButton->setCursor(Qt::PointingHandCursor);
    m_wakeButton->setToolTip(tr("Click to wake the sensor"));
    m_wakeButton->setAccessibleName(tr("Wake the sensor"));
    connect(m_wakeButton, &QToolButton::clicked, this, &WakeWindow::pictureClicked);
}

void WakeWindow::pictureClicked() {
    // Whoever wakes the instrument does it before the window goes, so that the keyboard is
    // back in the terminal when it does.
    emit wakeRequested();
    hide();
}

QPixmap WakeWindow::wakePicture() {
    // An alarm clock with its two bells: the instrument sleeps, a click rings it awake.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor rim(0, 0, 0);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(QColor(255, 200, 0));
    p.drawPie(QRectF(2, 2, 11, 11), 45 * 16, 180 * 16);   // left bell
    p.drawPie(QRectF(19, 2, 11, 11), -45 * 16, 180 * 16); // right bell
    p.setPen(QPen(rim, 2));
    p.drawLine(QPointF(9, 27), QPointF(6, 31)); // feet
    p.drawLine(QPointF(23, 27), QPointF(26, 31));
    p.setPen(QPen(rim, 1.5));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(4.5, 6.5, 23, 23)); // case
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7.5, 9.5, 17, 17)); // face
    p.setPen(QPen(rim, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 18), QPointF(16, 12)); // hands
    p.drawLine(QPointF(16, 18), QPointF(20, 20));
    p.setPen(QPen(QColor(40, 90, 220), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(0, 13, 4, 8), 100 * 16, 160 * 16); // ringing marks
    p.drawArc(QRectF(28, 13, 4, 8), -80 * 16, 160 * 16);
    return pm;
}
