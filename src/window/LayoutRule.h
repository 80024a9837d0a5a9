#pragma once

#include <QPointF>
#include <QRectF>

// Where the terminal, the command panel and the connection indicator go for a given window
// size. Pure arithmetic in units of 1/1440 inch; the window converts to and from pixels.
class LayoutRule {
public:
    struct Input {
        double toolbarHeight;  // T
        double statusHeight;   // S
        double clientWidth;    // W
        double clientHeight;   // H
        double panelWidth;     // P
        double indicatorWidth; // I
    };
    struct Result {
        QRectF terminal;   // in the client area
        QPointF panel;     // top left, in the client area
        QPointF indicator; // top left, in the toolbar (whose left edge is the client's)
    };

    static Result compute(const Input& in);
    // False when the client area is too small to give the terminal any room (a minimized
    // window, or one dragged down to its frame): the window then leaves everything where it is.
    static bool fits(const Input& in);
};
