#pragma once

#include <QString>
#include <optional>

// A device written as rfc2217://HOST:PORT: a serial port behind a device server that speaks
// RFC 2217. HOST is a name, an IPv4 address or an IPv6 address in brackets.
struct Rfc2217Address {
    QString host; // without brackets
    quint16 port = 0;

    // Whether the device is written as a network address (whatever follows the scheme).
    static bool isNetworkDevice(const QString& device);
    // Nothing, and *error saying how to write it, when the address is not HOST:PORT.
    static std::optional<Rfc2217Address> parse(const QString& device, QString* error = nullptr);
    // Why the device is not HOST:PORT and how to write it; empty when it is.
    static QString refusal(const QString& device);
    // HOST:PORT as a person writes it, an IPv6 address in brackets.
    QString toString() const;

    bool operator==(const Rfc2217Address&) const = default;
};
