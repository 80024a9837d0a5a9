#pragma once

class QWidget;

class WindowPlacement {
public:
    // Puts a top-level window in the middle of its screen: left edge at half the difference
    // of the screen's and the window's outer widths, top edge likewise.
    static void centre(QWidget& window);
};
