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
    // The cable, leaving the connector downwards.
    p.fillRect(14, 22, 4, 10, navy);
    // The shell: a trapezoid, wide side up.
    const QPolygon shell({QPoint(2, 6), QPoint(29, 6), QPoint(25, 22), QPoint(6, 22)});
    p.setPen(black);
    p.setBrush(silver);
    p.drawPolygon(shell);
    const QPolygon face({QPoint(5, 9), QPoint(26, 9), QPoint(23, 19), QPoint(8, 19)});
    p.setBrush(grey);
    p.drawPolygon(face);
    // Five pins above, four below.
    p.setPen(Qt::NoPen);
    p.setBrush(yellow);
    for (int i = 0; i < 5; ++i)
        p.drawRect(7 + i * 4, 11, 2, 2);
    for (int i = 0; i < 4; ++i)
        p.drawRect(9 + i * 4, 15, 2, 2);
    // Screw heads at both ends.
    p.setBrush(white);
    p.setPen(black);
    p.drawEllipse(QPoint(3, 3), 2, 2);
    p.drawEllipse(QPoint(28, 3), 2, 2);
    p.end();
    return QIcon(pm);
}
