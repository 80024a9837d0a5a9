/*
 * Applies fixed formulas: with T 400, S 300, W 10000, H 6000 and P 2000, the terminal gets y 425
 * and height 5275, and the panel (7650, 525).
 */
#include "LayoutRule.h"

LayoutRule::Result LayoutRule::compute(const Input& in) {
    Result r;
    const double T = in.toolbarHeight, S = in.statusHeight, W = in.clientWidth, H = in.clientHeight,
                 P = in.panelWidth, I = in.indicatorWidth;
    r.terminal = QRectF(5, T + 25, W, H - S - 25 - T);
    r.panel = QPointF(W - P * 1.175, S + T / 2 + 25);
    r.indicator = QPointF(r.panel.x() + (P / 2 - I / 2), 100);
    return r;
}

bool LayoutRule::fits(const Input& in) {
    const Result r = compute(in);
    return in.clientWidth >= 1 && r.terminal.height() >= 1;
}
