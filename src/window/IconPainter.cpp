/*
 * Paints the program's toolbar pictures, connection indicator and window icon with QPainter.
 * Toolbar pictures go on a 16 by 16 silver canvas that is then masked, so the silver left around
 * the drawing drops out. The indicator disc and the window icon are painted on transparent
 * premultiplied ARGB images and need no mask. The window icon is one drawing repeated at three
 * sizes.
 */
#include "IconPainter.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// RGB32 has no alpha, so untouched pixels keep exactly the mask colour and drop out when masked.
QImage silverCanvas() {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(IconPainter::MaskColour);
    return img;
}

// Silver pixels become transparent, as the image list's mask colour says.
QPixmap masked(const QImage& img) {
    QPixmap pm = QPixmap::fromImage(img);
    pm.setMask(QBitmap::fromImage(
        img.createMaskFromColor(IconPainter::MaskColour.rgb(), Qt::MaskInColor)));
    return pm;
}

void folderBack(QPainter& p) {
    p.setPen(QColor(96, 72, 0));
    p.setBrush(QColor(224, 176, 48));
    p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 3}, {6, 4}, {13, 4}, {13, 13}, {1, 13}}));
}

void drawOpenFolder(QPainter& p) {
    folderBack(p);
    p.setBrush(QColor(255, 216, 96));
    // The open front leans right from the bottom-left corner to x 15, past the back's right edge
    // at 13.
    p.drawPolygon(QPolygon({{1, 13}, {4, 7}, {15, 7}, {12, 13}}));
}

void drawClosedFolder(QPainter& p) {
    folderBack(p);
    p.setBrush(QColor(255, 216, 96));
    // With a pen, drawRect covers one pixel past its size: x 1 to 13 and y 6 to 13, the back's own
    // span. The pale line lights its top edge.
    p.drawRect(1, 6, 12, 7);
    p.setPen(QColor(255, 240, 176));
    p.drawLine(2, 7, 12, 7);
}

void drawNotePage(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.setPen(QColor(0, 0, 160));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
}

void drawHandOnForm(QPainter& p) {
    // The form: a window with two entry fields.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 10, 11);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(5, 1, 10, 2);
    p.setBrush(Qt::NoBrush);
    p.drawRect(7, 5, 6, 2);
    p.drawRect(7, 8, 6, 2);
    // The hand, its forefinger pointing at the first field.
    p.setBrush(QColor(255, 224, 176));
    p.setPen(QColor(128, 64, 0));
    p.drawRect(1, 9, 5, 5);
    p.drawRect(5, 7, 4, 2);
}

void drawLightning(QPainter& p) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 232, 0));
    p.drawPolygon(QPolygon({{9, 0}, {3, 9}, {7, 9}, {5, 15}, {12, 6}, {8, 6}, {11, 0}}));
}

void drawGlobe(QPainter& p) {
    // Half-pixel coordinates put the one-pixel antialiased outlines on pixel centres, so they stay
    // sharp.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 96));
    p.setBrush(QColor(48, 112, 224));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(QColor(32, 160, 48));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 4, 5));
    p.drawEllipse(QRectF(8.5, 8, 4, 3.5));
    p.setPen(QColor(200, 224, 255));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

} // namespace

QPixmap IconPainter::toolbarPicture(Picture picture) {
    QImage img = silverCanvas();
    {
        // The painter lives in this scope, so its painting has ended before the image is read for
        // the mask.
        QPainter p(&img);
        switch (picture) {
        case Picture::OpenFolder:
            drawOpenFolder(p);
            break;
        case Picture::ClosedFolder:
            drawClosedFolder(p);
            break;
        case Picture::NotePage:
            drawNotePage(p);
            break;
        case Picture::HandOnForm:
            drawHandOnForm(p);
            break;
        case Picture::Lightning:
            drawLightning(p);
            break;
        case Picture::Globe:
            drawGlobe(p);
            break;
        }
    }
    // Antialiased edges blend towards silver; only exact silver is see-through.
    return masked(img);
}

QPixmap IconPainter::indicator(bool connected) {
    // Drawn on a transparent image, so antialiased edges fade by alpha and no silver mask is
    // needed.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = connected ? QColor(0, 200, 0) : QColor(220, 0, 0);
    // The gradient centres at (6, 6), up and to the left of the disc's centre at (8, 8). It is
    // lighter there and darker at the rim, and the white highlight sits near it, as on a lit bead.
    QRadialGradient g(QPointF(6, 6), 8);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base.darker(130));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4, 4, 3.5, 3));
    return QPixmap::fromImage(img);
}

QIcon IconPainter::windowIcon() {
    // An instrument case standing in the sea, with its sensor window lit.
    QIcon icon;
    // One drawing in 32 units is scaled to each size. At 16 the 30-unit square becomes 15 pixels;
    // at 48 it becomes 45 and the 1.5 outline becomes 2.25. QIcon picks the pixmap nearest the
    // size asked for.
    for (int size : {16, 32, 48}) {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 96, 160));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        p.setPen(QPen(QColor(160, 216, 255), 2));
        QPainterPath wave;
        wave.moveTo(3, 10);
        wave.cubicTo(8, 6, 12, 14, 17, 10);
        wave.cubicTo(22, 6, 26, 14, 29, 10);
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(255, 200, 0));
        p.drawRoundedRect(QRectF(11, 12, 10, 18), 3, 3);
        p.setBrush(QColor(255, 255, 224));
        p.drawEllipse(QRectF(13.5, 15, 5, 5));
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}
