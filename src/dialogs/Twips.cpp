/*
 * Converts dialog places and sizes given in twips into pixels, using a resolution fixed when the
 * object is made; forWidget takes that resolution from the widget's screen.
 */
#include "Twips.h"

#include "Units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

Twips Twips::forWidget(const QWidget* widget) {
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, 96 dots per inch is assumed.
    return Twips(screen ? screen->logicalDotsPerInch() : 96.0);
}

int Twips::px(int twips) const {
    return Units::toPixels(twips, m_dpi);
}

QRect Twips::rect(int left, int top, int width, int height) const {
    return QRect(px(left), px(top), px(width), px(height));
}

QSize Twips::size(int width, int height) const {
    return QSize(px(width), px(height));
}
