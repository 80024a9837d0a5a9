/*
 * Parses, checks and times serial line settings texts. parse checks the shape and the range of
 * each field, unsupported checks what a UART can take, and refusal chains the two into one message
 * for a caller. characterNs gives the time one character takes on the line. Every parse error
 * passes through fail, which quotes at most QuotedChars characters of the text.
 */
#include "LineSettings.h"

#include <QStringList>

#include <algorithm>

namespace {
// A refused text is quoted only in part: a stored value may be any length, and a message box
// laying out all of it would freeze the window.
constexpr qsizetype QuotedChars = 60;

QString quoted(const QString& text) {
    if (text.size() <= QuotedChars)
        return text;
    // For example, a 100-character text is quoted as its first 60 characters followed by an
    // ellipsis.
    return text.left(QuotedChars) + QStringLiteral("\u2026");
}

// error may be null, in which case only false comes back; parse ignores that return value and
// returns nullopt itself.
bool fail(QString* error, const QString& text, const QString& why) {
    if (error)
        *error = QStringLiteral("Invalid line settings \"%1\": %2").arg(quoted(text), why);
    return false;
}
} // namespace

std::optional<LineSettings> LineSettings::parse(const QString& text, QString* error) {
    // split keeps empty fields, so "9600,n,8" (3 fields) and "9600,n,8,1," (5 fields) are both
    // refused.
    const QStringList f = text.split(u',');
    if (f.size() != 4) {
        fail(error, text, QStringLiteral("expected speed,parity,data bits,stop bits"));
        return std::nullopt;
    }
    LineSettings s;
    bool ok = false;
    // Fields are trimmed, so spaces around them are allowed; "0" or "-9600" is refused.
    s.speed = f[0].trimmed().toInt(&ok);
    if (!ok || s.speed <= 0) {
        fail(error, text, QStringLiteral("the speed must be a positive whole number"));
        return std::nullopt;
    }
    const QString parity = f[1].trimmed();
    // Exactly one letter, which keeps its case, so "N" and "n" are both accepted and stored as
    // written.
    if (parity.size() != 1 || !QStringLiteral("eonmsEONMS").contains(parity[0])) {
        fail(error, text, QStringLiteral("the parity must be one of e, o, n, m, s"));
        return std::nullopt;
    }
    s.parity = parity[0];
    s.dataBits = f[2].trimmed().toInt(&ok);
    // parse allows 4 data bits; unsupported then refuses 4, so refusal reports it as something the
    // line cannot take rather than as a parse error.
    if (!ok || s.dataBits < 4 || s.dataBits > 8) {
        fail(error, text, QStringLiteral("the data bits must be 4 to 8"));
        return std::nullopt;
    }
    s.stopBits = f[3].trimmed();
    // Compared exactly after trimming, so "1.0" or "2.0" is refused.
    if (s.stopBits != u"1" && s.stopBits != u"1.5" && s.stopBits != u"2") {
        fail(error, text, QStringLiteral("the stop bits must be 1, 1.5 or 2"));
        return std::nullopt;
    }
    return s;
}

QString LineSettings::toString() const {
    return QStringLiteral("%1,%2,%3,%4").arg(speed).arg(parity).arg(dataBits).arg(stopBits);
}

QString LineSettings::unsupported() const {
    if (dataBits < 5 || dataBits > 8)
        return QStringLiteral("%1 data bits").arg(dataBits);
    // For example, "9600,n,8,1.5" gives "1.5 stop bits with 8 data bits".
    if (stopBits == u"1.5" && dataBits != 5)
        return QStringLiteral("1.5 stop bits with %1 data bits").arg(dataBits);
    return QString();
}

qint64 LineSettings::characterNs() const {
    // For example, 57600,n,8,1 is 1+8+0+1 = 10 bits, and 10e9/57600 truncates to 173611 ns.
    const double stop = stopBits == u"1.5" ? 1.5 : stopBits == u"2" ? 2 : 1;
    const double bits = 1 + dataBits + (parity.toLower() == u'n' ? 0 : 1) + stop;
    // max(1, speed) keeps a speed of zero or less set directly on the struct from dividing by
    // zero.
    return qint64(bits * 1e9 / std::max(1, speed));
}

QString LineSettings::refusal(const QString& text) {
    QString why;
    const std::optional<LineSettings> parsed = parse(text, &why);
    if (!parsed)
        return why;
    if (const QString what = parsed->unsupported(); !what.isEmpty())
        return QStringLiteral("The serial line cannot take %1 (%2).").arg(what, text);
    return QString();
}
