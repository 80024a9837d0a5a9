/*
 * Encodes RFC 2217 client commands as subnegotiation payloads and decodes server answers, with no
 * I/O. Settings and flow control are checked before anything is built, so a value the option
 * cannot express yields nothing, plus a message in *error when one is asked for, instead of a
 * partial list.
 */
#include "ComPortOption.h"

#include <QtEndian>
#include <array>
#include <utility>

namespace {

// The common two-byte form: the command's code, then one value byte.
QByteArray command(ComPortOption::Command c, quint8 value) {
    QByteArray out;
    out.append(char(c));
    out.append(char(value));
    return out;
}

} // namespace

std::optional<QList<QByteArray>> ComPortOption::settingsCommands(const LineSettings& s,
                                                                 QString* error) {
    const auto refuse = [&](const QString& what) -> std::optional<QList<QByteArray>> {
        if (error)
            *error = QStringLiteral("%1 cannot be set on a device server").arg(what);
        return std::nullopt;
    };
    // Only positive speeds pass, so the quint32 cast below keeps the value.
    if (s.speed <= 0)
        return refuse(QStringLiteral("the speed %1").arg(s.speed));
    if (s.dataBits < 5 || s.dataBits > 8)
        return refuse(QStringLiteral("%1 data bits").arg(s.dataBits));
    quint8 parity = 0;
    // The option's parity codes start at 1 for none, and the letter is matched in either case, so
    // "E" and "e" both give 3.
    switch (s.parity.toLower().unicode()) {
    case 'n':
        parity = 1;
        break;
    case 'o':
        parity = 2;
        break;
    case 'e':
        parity = 3;
        break;
    case 'm':
        parity = 4;
        break;
    case 's':
        parity = 5;
        break;
    default:
        return refuse(QStringLiteral("the parity %1").arg(s.parity));
    }
    quint8 stop = 0;
    if (s.stopBits == u"1")
        stop = 1;
    else if (s.stopBits == u"2")
        stop = 2;
    else if (s.stopBits == u"1.5")
        stop = 3;
    else
        return refuse(QStringLiteral("%1 stop bits").arg(s.stopBits));

    // SET-BAUDRATE carries its speed in four big-endian bytes after the code: 115200 becomes 01 00
    // 01 C2 00.
    QByteArray baud(1, char(Command::SetBaudRate));
    baud.resize(5);
    qToBigEndian(quint32(s.speed), baud.data() + 1);
    return QList<QByteArray>{baud, command(Command::SetDataSize, quint8(s.dataBits)),
                             command(Command::SetParity, parity),
                             command(Command::SetStopSize, stop)};
}

std::optional<QByteArray> ComPortOption::flowCommand(FlowControl flow, QString* error) {
    switch (flow) {
    case FlowControl::None:
        return command(Command::SetControl, 1);
    case FlowControl::XonXoff:
        return command(Command::SetControl, 2);
    case FlowControl::Rts:
        return command(Command::SetControl, 3);
    case FlowControl::XonRts:
        break;
    }
    if (error)
        *error = QStringLiteral("a device server takes one flow control, not Xon/Xoff and RTS/CTS "
                                "at once: choose one of them");
    return std::nullopt;
}

QByteArray ComPortOption::lineStateMask(quint8 mask) {
    return command(Command::SetLineStateMask, mask);
}

std::optional<ComPortOption::Answer> ComPortOption::decode(QByteArrayView payload) {
    if (payload.isEmpty())
        return std::nullopt;
    const quint8 code = quint8(payload[0]);
    // Server codes run from 100 (Signature) to 112 (PurgeData); codes below or above that range
    // are not an answer.
    if (code < ServerOffset || code > ServerOffset + quint8(Command::PurgeData))
        return std::nullopt;
    Answer a;
    a.command = Command(code - ServerOffset);
    const QByteArrayView rest = payload.sliced(1);
    switch (a.command) {
    case Command::Signature:
        a.text = rest.toByteArray();
        return a;
    // For example, 101 00 00 25 80 decodes to SetBaudRate with the value 9600. Fewer than four
    // bytes after the code counts as cut short, and extra bytes are ignored.
    case Command::SetBaudRate:
        if (rest.size() < 4)
            return std::nullopt;
        a.value = qFromBigEndian<quint32>(rest.data());
        return a;
    case Command::FlowControlSuspend:
    case Command::FlowControlResume:
        return a;
    // Every other answer carries one byte, such as the line-state bits of NOTIFY-LINESTATE; bytes
    // past the first are ignored.
    default:
        if (rest.isEmpty())
            return std::nullopt;
        a.value = quint8(rest[0]);
        return a;
    }
}

QList<LineEvent> ComPortOption::faultEvents(quint8 lineState) {
    static constexpr std::array<std::pair<quint8, LineEvent>, 4> events{
        {{Break, LineEvent::Break},
         {FramingError, LineEvent::FramingError},
         {Overrun, LineEvent::OverrunError},
         {ParityError, LineEvent::ParityError}}};
    QList<LineEvent> out;
    // Bits outside the four faults are skipped, and several set bits give several events: 0x14
    // gives Break, then ParityError.
    for (const auto& [bit, event] : events)
        if (lineState & bit)
            out.append(event);
    return out;
}
