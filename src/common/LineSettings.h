#pragma once

#include <QString>
#include <optional>

// A line settings string such as "57600,n,8,1": speed, parity letter, data bits, stop bits.
// The parity letter keeps the case it was written in, because the string in force is read
// back and stored exactly as the caller wrote it.
struct LineSettings {
    int speed = 57600;
    QChar parity = u'n';
    int dataBits = 8;
    QString stopBits = QStringLiteral("1"); // "1", "1.5" or "2"

    // Parses the four comma-separated fields; on failure returns nothing and, when asked,
    // a message that quotes the refused text.
    static std::optional<LineSettings> parse(const QString& text, QString* error = nullptr);
    QString toString() const;
    // Why a settings text cannot be used: it does not parse, or a serial line cannot take it
    // ("The serial line cannot take 4 data bits (9600,n,4,1)."); empty when it can.
    static QString refusal(const QString& text);
    // What a serial line cannot take in these settings, e.g. "4 data bits" or "1.5 stop bits
    // with 8 data bits"; empty when it takes them all. A UART sends 5 to 8 data bits, and
    // 1.5 stop bits only with 5 of them.
    QString unsupported() const;
    // One character's time on the line, in whole nanoseconds: start bit, data bits, the parity
    // bit when there is one, stop bits (1.5 counts as one and a half).
    qint64 characterNs() const;

    bool operator==(const LineSettings&) const = default;
};
