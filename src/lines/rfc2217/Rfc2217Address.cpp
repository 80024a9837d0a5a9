#include "Rfc2217Address.h"

#include <QHostAddress>

namespace {
const QString Scheme = QStringLiteral("rfc2217://");
} // namespace

bool Rfc2217Address::isNetworkDevice(const QString& device) {
    return device.trimmed().startsWith(Scheme, Qt::CaseInsensitive);
}

std::optional<Rfc2217Address> Rfc2217Address::parse(const QString& device, QString* error) {
    const QString text = device.trimmed();
    // Fills *error only when a pointer is given, always appends the example address, and yields
    // nothing.
    const auto refuse = [&](const QString& why) -> std::optional<Rfc2217Address> {
        if (error)
            *error = QStringLiteral("%1; write it as rfc2217://HOST:PORT, for example "
                                    "rfc2217://192.168.1.20:4001")
                         .arg(why);
        return std::nullopt;
    };
    if (!isNetworkDevice(text))
        return refuse(QStringLiteral("\"%1\" is not an RFC 2217 address").arg(device));
    const QString rest = text.mid(Scheme.size());
    QString host;
    QString portText;
    // Bracketed form: the host is what lies between '[' and the first ']'. For example,
    // "[fe80::1]:4001" gives the host "fe80::1", the rest ":4001" and the port text "4001".
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return refuse(QStringLiteral("the bracket around the IPv6 address is not closed"));
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return refuse(QStringLiteral("\"%1\" after the address is not a port").arg(after));
        portText = after.mid(1);
        if (after.isEmpty())
            return refuse(QStringLiteral("the address has no port"));
        // Inside brackets only a real IPv6 address is accepted, so a name or an IPv4 address in
        // brackets is refused.
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return refuse(QStringLiteral("\"%1\" is not an IPv6 address").arg(host));
    } else {
        // The last colon splits the host from the port, so "box:4001" gives "box" and "4001". Any
        // colon left in the host means an unbracketed IPv6 address.
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon < 0)
            return refuse(QStringLiteral("the address has no port"));
        host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (host.contains(u':'))
            return refuse(QStringLiteral("an IPv6 address goes in brackets"));
        static const QString allowed = QStringLiteral("-._");
        // Host characters are limited to letters, digits, '-', '.' and '_'. For example, "my box"
        // is refused at the space.
        for (const QChar c : host)
            if (!c.isLetterOrNumber() && !allowed.contains(c))
                return refuse(QStringLiteral("\"%1\" is not a host name or address").arg(host));
    }
    if (host.isEmpty())
        return refuse(QStringLiteral("the address has no host"));
    if (portText.isEmpty())
        return refuse(QStringLiteral("the address has no port"));
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // The first character must be a digit, so text such as "+80" is refused even if toUInt
    // converts it. "0" and "70000" fail the range check.
    if (!ok || port < 1 || port > 65535 || !portText.front().isDigit())
        return refuse(QStringLiteral("\"%1\" is not a port number (1 to 65535)").arg(portText));
    return Rfc2217Address{host, quint16(port)};
}

QString Rfc2217Address::refusal(const QString& device) {
    QString why;
    // Relies on parse writing the error only on failure, so a valid address leaves the message
    // empty.
    parse(device, &why);
    return why;
}

QString Rfc2217Address::toString() const {
    // A host containing a colon is written in brackets: "fe80::1" with 4001 gives
    // "[fe80::1]:4001", which parse reads back.
    if (host.contains(u':'))
        return QStringLiteral("[%1]:%2").arg(host).arg(port);
    return QStringLiteral("%1:%2").arg(host).arg(port);
}
