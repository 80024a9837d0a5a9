#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Places and sizes are given in 1/1440 inch; this turns them into pixels at the screen's
// real resolution.
class Twips {
public:
    explicit Twips(double dotsPerInch) : m_dpi(dotsPerInch) {}
    // The logical resolution of the screen the widget is on (or the primary screen).
    static Twips forWidget(const QWidget* widget);

    int px(int twips) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

private:
    double m_dpi;
};
