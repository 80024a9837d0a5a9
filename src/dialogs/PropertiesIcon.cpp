#include "PropertiesIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

QIcon PropertiesIcon::icon() {
    // Colours of the 16-colour palette only.
    const QColor black(0, 0, 0), grey(128, 128, 128), silver(192, 192, 192), white(255, 255, 255),
        navy(0, 0, 128), yellow(255, 255, 0);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(black);
    // The cable, leaving the connector downwards.
    p.setBrush(navy);
    p.drawRect(13, 22, 5, 9);
    // The flange with its two screws.
    p.setBrush(silver);
    p.drawRect(0, 5, 31, 17);
    p.setBrush(white);
    p.drawEllipse(QPoint(3, 13), 2, 2);
    p.drawEllipse(QPoint(28, 13), 2, 2);
    // The shell: a trapezoid, wide side up, with five pins above and four below.
    const QPolygon shell({QPoint(7, 7), QPoint(24, 7), QPoint(21, 19), QPoint(10, 19)});
    p.setBrush(grey);
    p.drawPolygon(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(yellow);
    for (int i = 0; i < 5; ++i)
        p.drawRect(8 + i * 3, 10, 2, 2);
    for (int i = 0; i < 4; ++i)
        p.drawRect(10 + i * 3, 15, 2, 2);
    p.end();
    return QIcon(pm);
}
