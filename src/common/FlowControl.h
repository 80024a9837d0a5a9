#pragma once

// Flow control mode as the program stores and passes it around.
enum class FlowControl : int { None = 0, XonXoff = 1, Rts = 2, XonRts = 3 };

inline bool isValidFlowControl(int mode) {
    return mode >= 0 && mode <= 3;
}
