/*
 * Tests for the pieces of an RFC 2217 line, each fed fixed inputs and checked against exact
 * expected bytes or values. Device strings go to `lineForDevice` and `Rfc2217Address::parse`. Line
 * settings and flow control go to `ComPortOption` and come back as encoded commands. Server
 * payloads are decoded by `ComPortOption::decode` and `faultEvents`. `WireTime` is checked for the
 * queueing of handed-over bytes, and `TelnetStream` for both what it sends and how it reassembles
 * what a server sends in arbitrary chunks.
 */
#include "ComPortOption.h"
#include "LineForDevice.h"
#include "Rfc2217Address.h"
#include "Rfc2217Line.h"
#include "SerialLine.h"
#include "TelnetStream.h"
#include "WireTime.h"

#include <QTest>

namespace {

// Decodes a hex string into raw bytes; `fromHex` skips the spaces used to group telnet sequences
// below.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Builds an expected list of byte strings from hex texts, one element per text, in order.
QList<QByteArray> hexList(std::initializer_list<const char*> texts) {
    QList<QByteArray> out;
    for (const char* t : texts)
        out.append(hex(t));
    return out;
}

} // namespace

// The pieces of a line to a serial device server: the address, the RFC 2217 commands and
// answers, and the telnet layer (libtelnet) with the bytes a server really sends.
class TestRfc2217 : public QObject {
    Q_OBJECT
private slots:
    // Which line a device opens, and how an RFC 2217 address is read or refused.
    void device_data() {
        // For error rows `host` is empty, and `shown` holds a fragment the error text must contain
        // instead of the formatted address.
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("shown"); // HOST:PORT, or a piece of the error
        QTest::newRow("host name")
            << "rfc2217://ser2net.lab:4001" << true << "ser2net.lab" << 4001 << "ser2net.lab:4001";
        QTest::newRow("IPv4") << "rfc2217://192.168.1.20:7000" << true << "192.168.1.20" << 7000
                              << "192.168.1.20:7000";
        QTest::newRow("IPv6 in brackets")
            << "rfc2217://[fe80::1]:4001" << true << "fe80::1" << 4001 << "[fe80::1]:4001";
        // The leading and trailing blanks and the capital scheme show that the scheme is matched
        // without regard to case, after trimming.
        QTest::newRow("scheme in capitals")
            << " RFC2217://host:1 " << true << "host" << 1 << "host:1";
        // Error rows still expect a network line: any rfc2217 scheme picks `Rfc2217Line`, even
        // when the address after it is refused.
        QTest::newRow("missing port") << "rfc2217://host" << true << "" << 0 << "has no port";
        QTest::newRow("empty port") << "rfc2217://host:" << true << "" << 0 << "has no port";
        QTest::newRow("IPv6 without port") << "rfc2217://[::1]" << true << "" << 0 << "has no port";
        QTest::newRow("missing host") << "rfc2217://:4001" << true << "" << 0 << "has no host";
        QTest::newRow("IPv6 without brackets")
            << "rfc2217://fe80::1:4001" << true << "" << 0 << "IPv6 address goes in brackets";
        QTest::newRow("bracket not closed")
            << "rfc2217://[fe80::1:4001" << true << "" << 0 << "is not closed";
        QTest::newRow("name in brackets")
            << "rfc2217://[host]:4001" << true << "" << 0 << "\"host\" is not an IPv6 address";
        QTest::newRow("port too big")
            << "rfc2217://host:70000" << true << "" << 0 << "\"70000\" is not a port number";
        QTest::newRow("port zero") << "rfc2217://host:0" << true << "" << 0 << "is not a port";
        QTest::newRow("signed port") << "rfc2217://host:+7" << true << "" << 0 << "is not a port";
        QTest::newRow("path after port")
            << "rfc2217://host:4001/x" << true << "" << 0 << "\"4001/x\" is not a port";
        QTest::newRow("blank in host")
            << "rfc2217://ho st:4001" << true << "" << 0 << "\"ho st\" is not a host name";
        QTest::newRow("serial device") << "/dev/ttyUSB0" << false << "" << 0 << "";
        QTest::newRow("Windows port") << "COM3" << false << "" << 0 << "";
        QTest::newRow("other scheme") << "telnet://host:23" << false << "" << 0 << "";
    }
    void device() {
        QFETCH(QString, device);
        QFETCH(bool, network);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, shown);
        const std::unique_ptr<Line> line = lineForDevice(device);
        // Exactly one of the two casts succeeds, so every device string maps to either a network
        // line or a serial line.
        QCOMPARE(qobject_cast<Rfc2217Line*>(line.get()) != nullptr, network);
        QCOMPARE(qobject_cast<SerialLine*>(line.get()) != nullptr, !network);
        if (!network)
            return;
        QString error;
        const std::optional<Rfc2217Address> address = Rfc2217Address::parse(device, &error);
        // An empty expected host marks a row where parsing must fail.
        QCOMPARE(address.has_value(), !host.isEmpty());
        if (address) {
            QCOMPARE(address->host, host);
            QCOMPARE(int(address->port), port);
            // IPv6 hosts come back without brackets in `host` but with them in `toString`, as the
            // IPv6 row shows.
            QCOMPARE(address->toString(), shown);
        } else {
            QVERIFY2(error.contains(shown), qPrintable(error));
            // Every refusal, whatever its cause, must end with the same hint about the accepted
            // form.
            QVERIFY2(error.contains(QStringLiteral("write it as rfc2217://HOST:PORT")),
                     qPrintable(error));
        }
    }

    // The commands that set the server's port, byte for byte.
    void commands_data() {
        // `flow` is cast to `FlowControl`: 0 none, 1 Xon/Xoff, 2 RTS/CTS, and 3 is both at once,
        // which must be refused.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("flow");
        QTest::addColumn<QList<QByteArray>>("commands"); // empty: refused
        // Each list is baud, data size, parity, stop size, then control; the baud rate is four
        // bytes big-endian after 01, so 9600 is 00002580 and 115200 is 0001c200.
        QTest::newRow("console 9600 8N1")
            << "9600,n,8,1" << 0 << hexList({"0100002580", "0208", "0301", "0401", "0501"});
        QTest::newRow("download 115200, Xon/Xoff")
            << "115200,N,8,1" << 1 << hexList({"010001c200", "0208", "0301", "0401", "0502"});
        QTest::newRow("even 7 bits 2 stop, RTS/CTS")
            << "1200,e,7,2" << 2 << hexList({"01000004b0", "0207", "0303", "0402", "0503"});
        QTest::newRow("odd 5 bits 1.5 stop")
            << "300,O,5,1.5" << 0 << hexList({"010000012c", "0205", "0302", "0403", "0501"});
        QTest::newRow("mark") << "2400,m,8,1" << 0
                              << hexList({"0100000960", "0208", "0304", "0401", "0501"});
        QTest::newRow("space") << "2400,S,6,1" << 0
                               << hexList({"0100000960", "0206", "0305", "0401", "0501"});
        QTest::newRow("Xon/Xoff with RTS/CTS refused") << "9600,n,8,1" << 3 << QList<QByteArray>{};
    }
    void commands() {
        QFETCH(QString, settings);
        QFETCH(int, flow);
        QFETCH(QList<QByteArray>, commands);
        QString error;
        const auto setting =
            ComPortOption::settingsCommands(*LineSettings::parse(settings), &error);
        QVERIFY2(setting, qPrintable(error));
        const auto flowCommand = ComPortOption::flowCommand(FlowControl(flow), &error);
        // Only flow command failure is expected here; the settings commands must succeed for every
        // row.
        QCOMPARE(flowCommand.has_value(), !commands.isEmpty());
        if (!flowCommand) {
            QVERIFY2(error.contains(QStringLiteral("one flow control")), qPrintable(error));
            return;
        }
        // The settings commands come first and the flow command is appended last, matching the
        // order of each expected list.
        QCOMPARE(*setting + QList<QByteArray>{*flowCommand}, commands);
    }

    // The server's answers and notifications.
    void answers_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("command");
        QTest::addColumn<uint>("value");
        QTest::addColumn<QByteArray>("text");
        using C = ComPortOption::Command;
        // Server answers use the client command byte plus 100: baud 01 comes back as 65, with the
        // same four-byte value, so 0001c200 decodes to 115200.
        QTest::newRow("speed") << hex("650001c200") << true << int(C::SetBaudRate) << 115200u
                               << QByteArray();
        // The payload is already telnet-unescaped, so a single 0xFF inside a value is plain data.
        QTest::newRow("speed with 0xFF")
            << hex("650000ffff") << true << int(C::SetBaudRate) << 65535u << QByteArray();
        QTest::newRow("data size")
            << hex("6608") << true << int(C::SetDataSize) << 8u << QByteArray();
        QTest::newRow("flow control")
            << hex("6901") << true << int(C::SetControl) << 1u << QByteArray();
        QTest::newRow("modem state")
            << hex("6bb0") << true << int(C::NotifyModemState) << 0xb0u << QByteArray();
        QTest::newRow("line state")
            << hex("6a18") << true << int(C::NotifyLineState) << 0x18u << QByteArray();
        // The signature is taken as text, not a number: the first byte `d` is the command and the
        // rest `ser2net` is kept, with the value 0.
        QTest::newRow("signature")
            << QByteArray("dser2net") << true << int(C::Signature) << 0u << QByteArray("ser2net");
        QTest::newRow("flow suspended")
            << hex("6c") << true << int(C::FlowControlSuspend) << 0u << QByteArray();
        // A baud answer needs exactly four value bytes; three or two bytes must be rejected, not
        // padded.
        QTest::newRow("speed cut short") << hex("650001") << false << 0 << 0u << QByteArray();
        QTest::newRow("speed one byte short")
            << hex("650001c2") << false << 0 << 0u << QByteArray();
        QTest::newRow("size without value") << hex("66") << false << 0 << 0u << QByteArray();
        // A client-range command byte (01) is not accepted as an answer.
        QTest::newRow("a client's command")
            << hex("0100002580") << false << 0 << 0u << QByteArray();
        QTest::newRow("unknown answer") << hex("7100") << false << 0 << 0u << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << 0 << 0u << QByteArray();
    }
    void answers() {
        QFETCH(QByteArray, payload);
        QFETCH(bool, valid);
        QFETCH(int, command);
        QFETCH(uint, value);
        QFETCH(QByteArray, text);
        const auto a = ComPortOption::decode(payload);
        QCOMPARE(a.has_value(), valid);
        // Only a valid decode is compared, against the whole `Answer` (command, value and text).
        if (a)
            QCOMPARE(*a, (ComPortOption::Answer{ComPortOption::Command(command), value, text}));
    }

    void faults() {
        // 0x1e sets the four bits 0x02, 0x04, 0x08 and 0x10; each one yields one event, in this
        // order.
        QCOMPARE(ComPortOption::faultEvents(0x1e),
                 (QList<LineEvent>{LineEvent::Break, LineEvent::FramingError,
                                   LineEvent::OverrunError, LineEvent::ParityError}));
        // Bits 0x01, 0x20 and 0x40 yield no event at all.
        QCOMPARE(ComPortOption::faultEvents(0x61), QList<LineEvent>{}); // timeouts, ready bits
    }

    // How long what was handed over takes on the server's line: a speed change waits for it.
    // (A character's own time is the line settings' business.)
    void wireTime_data() {
        // Only the settings vary; the timing arithmetic below scales with each setting's character
        // time `c`.
        QTest::addColumn<QString>("settings");
        QTest::newRow("9600 8N1") << "9600,n,8,1";
        QTest::newRow("115200 8N1") << "115200,n,8,1";
        QTest::newRow("1200 7E2") << "1200,E,7,2";
        QTest::newRow("300 5O1.5") << "300,o,5,1.5";
    }
    void wireTime() {
        QFETCH(QString, settings);
        // Every settings row must parse; the character time comes from `LineSettings` itself, and
        // `WireTime` must report the same value.
        const LineSettings parsed = *LineSettings::parse(settings);
        WireTime wire;
        wire.setSettings(parsed);
        const qint64 c = parsed.characterNs();
        QCOMPARE(wire.characterNs(), c);
        // Nothing handed over yet, so nothing is left at time 0.
        QCOMPARE(wire.bytesLeft(0), 0);
        wire.handedOver(100, 1000);
        wire.handedOver(100, 1000 + 50 * c); // queued behind the first hundred
        // At 1000+50c the first hundred bytes are half sent: 50 of them remain, plus the 100
        // queued behind them, giving 150.
        QCOMPARE(wire.bytesLeft(1000 + 50 * c), 150);
        // The second batch starts when the first ends, at 1000+100c, and so finishes at 1000+200c.
        QCOMPARE(wire.quietAtNs(), 1000 + 200 * c);
        wire.handedOver(10, 1000 + 1000 * c); // after a quiet spell: starts at once
        // At 1000+1000c the line has been quiet since 1000+200c, so the 10 bytes run from that
        // moment to 1000+1010c.
        QCOMPARE(wire.quietAtNs(), 1000 + 1010 * c);
        QCOMPARE(wire.bytesLeft(1000 + 1010 * c), 0);
    }

    // What we send: our offers, data with 0xFF doubled, a command whose value holds 0xFF.
    void telnetOutput() {
        // `start` must come before anything else: it queues the opening offers that the first
        // `takeOutput` returns.
        TelnetStream t;
        t.start();
        // WILL COM-PORT-OPTION (0x2c), then WILL and DO for binary (00) and for suppress-go-ahead
        // (03).
        QCOMPARE(t.takeOutput(), hex("fffb2c fffb00 fffd00 fffb03 fffd03"));
        t.send(hex("ff01ff"));
        // Each data 0xFF is doubled, so 3 bytes become 5.
        QCOMPARE(t.takeOutput(), hex("ffff01ffff"));
        t.sendComPort(hex("010000ffff"));
        // The command goes inside IAC SB 2c … IAC SE, and both 0xFF bytes in its value are doubled
        // as well.
        QCOMPARE(t.takeOutput(), hex("fffa2c 010000ffffffff fff0"));
    }

    // What a server sends, in the pieces it may arrive in.
    void telnetInput_data() {
        // Each chunk goes to `receive` separately, so escapes and subnegotiations may be split at
        // any byte.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<QByteArray>>("comPort");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<bool>("telnet");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        // Bytes with no IAC at all leave `peerSpeaksTelnet` false.
        QTest::newRow("raw data") << hexList({"4142"}) << hex("4142") << QList<QByteArray>{}
                                  << false << false << QByteArray() << QString();
        QTest::newRow("doubled 0xFF")
            << hexList({"41ffff42"}) << hex("41ff42") << QList<QByteArray>{} << false << true
            << QByteArray() << QString();
        // The first chunk ends on a lone 0xFF; the stream must hold it until the next chunk shows
        // it was an escaped 0xFF.
        QTest::newRow("doubled 0xFF split")
            << hexList({"41ff", "ff42"}) << hex("41ff42") << QList<QByteArray>{} << false << true
            << QByteArray() << QString();
        // ser2net 4.3 with telnet(rfc2217): its opening offers, then the answers.
        QTest::newRow("ser2net in RFC 2217 mode")
            << hexList({"fffb03fffd03fffb01fffe01fffd00fffb00fffd2c", "fffa2c6b00fff0",
                        "fffa2c650001c200fff0"})
            << QByteArray() << hexList({"6b00", "650001c200"}) << true << true << hex("fffe01")
            << QString(); // DONT ECHO: the terminal shows what the instrument echoes
        // The server refuses COM-PORT-OPTION with DONT, so no agreement is reached, although it
        // still speaks telnet.
        QTest::newRow("ser2net plain telnet")
            << hexList({"fffb03fffd03fffb01fffe01fffd00fffb00", "fffe2c"}) << QByteArray()
            << QList<QByteArray>{} << false << true << hex("fffe01") << QString();
        // The closing IAC SE is split across chunks after a doubled 0xFF in the value; the answer
        // comes out whole, with a single 0xFF.
        QTest::newRow("answer split inside the value")
            << hexList({"fffd2c fffa2c650000ff", "ffff", "fffff0 5a"}) << hex("5a")
            << hexList({"650000ffff"}) << true << true << QByteArray() << QString();
        // Nothing unagreed changes how bytes are read: a start of compression ends the stream
        // (what came before it stays), an overlong subnegotiation is dropped whole.
        const QString compressing = QStringLiteral(
            "the device server began to compress what it sends, which was never agreed");
        // SB 56 starts compression; bytes after it, including the whole second chunk, must not be
        // delivered as data.
        QTest::newRow("compression never agreed")
            << hexList({"4142 fffa56fff0 789c4b4c4a0600024d0127", "4344"}) << hex("4142")
            << QList<QByteArray>{} << false << true << QByteArray() << compressing;
        // 20000 filler bytes framed as one COM-PORT-OPTION subnegotiation; none of the filler may
        // leak into the data.
        const QByteArray longSub = hex("fffa2c") + QByteArray(20000, 'x') + hex("fff0");
        QTest::newRow("overlong subnegotiation")
            << QList<QByteArray>{hex("41") + longSub + hex("42")} << hex("4142")
            << QList<QByteArray>{} << false << true << QByteArray() << QString();
        // Splitting at 9000 and 18000 puts the start, middle and end of the overlong
        // subnegotiation in separate chunks; the short one that follows must still decode.
        QTest::newRow("overlong subnegotiation in pieces")
            << QList<QByteArray>{hex("41") + longSub.left(9000), longSub.mid(9000, 9000),
                                 longSub.mid(18000) + hex("fffa2c6b90fff0 42")}
            << hex("4142") << hexList({"6b90"}) << false << true << QByteArray() << QString();
    }
    void telnetInput() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, data);
        QFETCH(QList<QByteArray>, comPort);
        QFETCH(bool, agreed);
        QFETCH(bool, telnet);
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        TelnetStream t;
        t.start();
        // Throws away the opening offers, so that the later `takeOutput` holds only what was sent
        // in reply to the chunks.
        t.takeOutput();
        QByteArray gotData;
        QList<QByteArray> gotComPort;
        for (const QByteArray& c : chunks) {
            // Data and COM port payloads are gathered over all chunks, because one chunk can
            // finish something an earlier chunk began.
            const TelnetStream::Incoming in = t.receive(c);
            gotData += in.data;
            gotComPort += in.comPort;
        }
        QCOMPARE(gotData, data);
        QCOMPARE(gotComPort, comPort);
        QCOMPARE(t.comPortAgreed(), agreed);
        QCOMPARE(t.peerSpeaksTelnet(), telnet);
        QCOMPARE(t.takeOutput(), answer);
        QCOMPARE(t.failure(), failure);
    }
};

// The tests need no GUI, only QCoreApplication.
QTEST_GUILESS_MAIN(TestRfc2217)
#include "tst_rfc2217.moc"
