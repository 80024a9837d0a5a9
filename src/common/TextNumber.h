#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Reading numbers out of text the way the instrument's replies need it.
class TextNumber {
public:
    // The number at the start of the text: blanks, tabs and line feeds are skipped wherever
    // they stand; an optional sign, digits, an optional decimal point with digits and an
    // optional exponent (E or D) are taken as far as they form a number; anything else
    // ends it. No digits give 0.
    static double leadingValue(const QString& text);
    // Rounds to the nearest integer, a half going to the even neighbour; nothing when the
    // result does not fit in 32 bits.
    static std::optional<qint32> roundToInt32(double value);
};
