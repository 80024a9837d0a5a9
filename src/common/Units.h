#pragma once

#include <cmath>

// Places and sizes of the window are designed in units of 1/1440 inch; 15 of them make one
// pixel at 96 dots per inch.
namespace Units {
inline int toPixels(double units, double dpi) {
    return int(std::lround(units * dpi / 1440.0));
}
inline double fromPixels(double pixels, double dpi) {
    return pixels * 1440.0 / dpi;
}
} // namespace Units
