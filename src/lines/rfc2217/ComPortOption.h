#pragma once

#include "FlowControl.h"
#include "LineEvent.h"
#include "LineSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The COM-PORT-OPTION of RFC 2217 (Telnet Com Port Control): the commands a client sends to a
// serial device server and the server's answers. Each is the payload of a telnet
// subnegotiation, without IAC SB 44 ... IAC SE and without doubled 0xFF: the telnet layer
// adds those. No I/O here.
class ComPortOption {
public:
    static constexpr quint8 Option = 44;
    // The server answers a command with the command's code plus this.
    static constexpr quint8 ServerOffset = 100;

    enum class Command : quint8 {
        Signature = 0,
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        NotifyLineState = 6,
        NotifyModemState = 7,
        FlowControlSuspend = 8,
        FlowControlResume = 9,
        SetLineStateMask = 10,
        SetModemStateMask = 11,
        PurgeData = 12,
    };

    // Bits of NOTIFY-LINESTATE and NOTIFY-MODEMSTATE.
    enum LineState : quint8 {
        Overrun = 0x02,
        ParityError = 0x04,
        FramingError = 0x08,
        Break = 0x10
    };
    enum ModemState : quint8 { Cts = 0x10, Dsr = 0x20, Ri = 0x40, Cd = 0x80 };

    // The commands that put the server's port into these settings (speed, data bits,
    // parity, stop bits), in that order; nothing, and *error, when a value has no code.
    static std::optional<QList<QByteArray>> settingsCommands(const LineSettings& settings,
                                                             QString* error = nullptr);
    // SET-CONTROL for the flow control; nothing, and *error, for Xon/Xoff with RTS/CTS at once,
    // which the option cannot say (one mode for both directions).
    static std::optional<QByteArray> flowCommand(FlowControl flow, QString* error = nullptr);
    // SET-LINESTATE-MASK: which line faults the server reports.
    static QByteArray lineStateMask(quint8 mask);

    // A server's answer or notification.
    struct Answer {
        Command command = Command::Signature; // without the server's offset
        quint32 value = 0;                    // the number it carries (the speed: four bytes)
        QByteArray text;                      // SIGNATURE only
        bool operator==(const Answer&) const = default;
    };
    // Nothing when the payload is not a server's answer, or is cut short.
    static std::optional<Answer> decode(QByteArrayView payload);

    // The line events of the faults in a NOTIFY-LINESTATE, in a fixed order.
    static QList<LineEvent> faultEvents(quint8 lineState);
};
