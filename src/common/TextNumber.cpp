/*
 * Turns instrument reply text into numbers. leadingValue copies the text without blanks into a
 * byte string, collects the longest leading number from it and hands that number to strtod.
 * roundToInt32 turns such a value into a 32-bit integer, or gives nothing.
 */
#include "TextNumber.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

double TextNumber::leadingValue(const QString& text) {
    QByteArray s;
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        // Non-ASCII characters become a byte that is no digit, sign or point, so they end the
        // number like any other letter.
        s.append(c.unicode() < 128 ? char(c.unicode()) : '\x01');
    }
    int i = 0;
    QByteArray num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        num += s[i++];
    int digits = 0;
    while (i < s.size() && std::isdigit(uchar(s[i]))) {
        num += s[i++];
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && std::isdigit(uchar(s[i]))) {
            num += s[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        int j = i + 1;
        // A D exponent is rewritten as e so that strtod reads it: " 1 2.5D3x" gives num "12.5e3",
        // which is 12500. "3E" gives 3, because an exponent without digits is dropped.
        QByteArray exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp += s[j++];
        int expDigits = 0;
        while (j < s.size() && std::isdigit(uchar(s[j]))) {
            exp += s[j++];
            ++expDigits;
        }
        if (expDigits > 0)
            num += exp;
    }
    return std::strtod(num.constData(), nullptr);
}

std::optional<qint32> TextNumber::roundToInt32(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value); // default rounding mode: half to even
    // 2.5 gives 2 and 3.5 gives 4. 2147483647.6 rounds to 2147483648, which is above the maximum,
    // so nothing is returned.
    if (r < double(std::numeric_limits<qint32>::min()) ||
        r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}
