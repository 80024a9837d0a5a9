#include "AppSettings.h"
#include "CatchTerminalError.h"
#include "CommPort.h"
#include "LiveSession.h"
#include "Rfc2217Line.h"
#include "ScriptedServer.h"
#include "Ser2netFixture.h"
#include "SimFixture.h"
#include "SimRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const LineSettings Console = *LineSettings::parse(QStringLiteral("9600,n,8,1"));
const LineSettings DownloadSpeed = *LineSettings::parse(QStringLiteral("115200,n,8,1"));

// zorv-sim --pace behind ser2net in RFC 2217 mode, and a live session whose COM1 is the
// server's address and whose file dialog names data.DATX in a temporary folder.
struct ServedRun {
    SimFixture sim;
    std::unique_ptr<Ser2netFixture> server;
    QTemporaryDir dir;
    std::unique_ptr<LiveSession> s;
    QString target = dir.filePath(QStringLiteral("data.DATX"));

    explicit ServedRun(int records) : sim({"--pace", "--records", QString::number(records)}) {}
    // Starts both and opens the session; what failed, or nothing.
    QString start() {
        if (!sim.start())
            return sim.error();
        server = std::make_unique<Ser2netFixture>(sim.device());
        if (!server->start())
            return server->error();
        AppSettings::setPortDevice(1, server->address());
        s = std::make_unique<LiveSession>(); // the line for rfc2217:// is the network line
        if (!s->open())
            return QStringLiteral("no prompts after connecting: ") + s->seen();
        s->prompter.files.enqueue(target);
        return QString();
    }
    Rfc2217Line* line() const { return qobject_cast<Rfc2217Line*>(s->terminal.line()); }
};

const QByteArray DoComPort = QByteArray::fromHex("fffd2c");

} // namespace

// The network line against ser2net, a real RFC 2217 server, in front of zorv-sim; and against
// servers played by the test where ser2net cannot show a case.
class TestRfc2217Line : public QObject {
    Q_OBJECT
    QTemporaryDir m_config; // the port map lives here, never in the user's own settings

private slots:
    void initTestCase() {
        QVERIFY2(!Ser2netFixture::executable().isEmpty(), "ser2net is missing");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    }

    // Connect, Show Status, a whole download at 115200 byte for byte and back to 9600, by the
    // program's own responder. The simulator sends garbage at any other speed than the one it
    // expects, so intact data and an intact status afterwards show its port's speed.
    void downloadThroughSer2net() {
        const int records = 16384; // 256 KiB
        ServedRun run(records);
        const QString failed = run.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        LiveSession& s = *run.s;
        QVERIFY(run.line()->canChangeSpeed(nullptr));
        const auto statusShown = [&] {
            return s.terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS   16384"));
        };
        s.session.commands().showStatus();
        QVERIFY2(s.waitForDialogue(statusShown, 10000), qPrintable(s.seen()));

        s.terminal.clearScreen();
        s.downloadActions.transferData();
        QVERIFY2(s.waitForDialogue([&] { return s.terminal.receiving() || s.finished; }, 10000),
                 qPrintable(QStringLiteral("no receive started; ") + s.seen()));
        // 256 KiB at 115200 baud take 23 s.
        QVERIFY2(s.waitFor([&] { return s.finished; }, 90000), qPrintable(s.seen()));
        QVERIFY2(s.finishedOk, qPrintable(s.seen()));
        QVERIFY2(s.waitFor([&] { return !s.download.armed(); }, 5000),
                 qPrintable(QStringLiteral("no switch back to 9600; ") + s.seen()));
        QVERIFY2(s.failures().isEmpty(), qPrintable(s.failures().join('\n')));
        QFile f(run.target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray expected = SimRecords::binaryImage(records, SimRecords::DefaultSeed);
        expected += QByteArray((1024 - expected.size() % 1024) % 1024, '\x1A');
        QVERIFY(f.readAll() == expected);
        QCOMPARE(s.terminal.lineSettings().toString(), QStringLiteral("9600,n,8,1"));

        s.terminal.clearScreen();
        s.session.commands().showStatus();
        QVERIFY2(s.waitForDialogue(statusShown, 10000), qPrintable(s.seen()));
        QTRY_COMPARE(run.line()->confirmedSpeed(), 9600u);
        // Telnet stays between the line and the server: the instrument got the answers and
        // the XMODEM replies alone.
        const QByteArray heard = run.sim.receivedBytes();
        QVERIFY(heard.contains("READ.DATA\rYY\r"));
        QVERIFY(!heard.contains('\xff'));
    }

    // The server goes away in the middle of a download: the receive fails, the file the user
    // named is left as it was, the blocks that came are beside it, and the line is told lost
    // with the reason.
    void serverStopsDuringDownload() {
        ServedRun run(4096);
        {
            QFile old(run.target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the last deployment");
        }
        const QString failed = run.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        LiveSession& s = *run.s;
        s.session.reconnection().setEnabledEndingWait(false); // the loss is told in a box
        s.downloadActions.transferData();
        QVERIFY2(s.waitForDialogue([&] { return s.terminal.receiving() || s.finished; }, 10000),
                 qPrintable(QStringLiteral("no receive started; ") + s.seen()));
        QTRY_VERIFY_WITH_TIMEOUT(run.sim.receivedBytes().count('\x06') >= 3, 10000); // 3 blocks
        run.server->stop();

        QTRY_VERIFY_WITH_TIMEOUT(s.finished, 10000);
        QVERIFY(!s.finishedOk);
        QTRY_VERIFY(!s.terminal.isOpen());
        QTRY_VERIFY(!s.failures().isEmpty());
        QCOMPARE(s.failures().last(),
                 QStringLiteral("The connection to COM1 (%1) was lost: the device server closed "
                                "the connection\nZORV Terminal Session disconnected")
                     .arg(run.server->address()));
        QFile f(run.target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the last deployment"));
        QCOMPARE(QDir(run.dir.path()).entryList(QDir::Files),
                 (QStringList{"data.DATX", "data.DATX.partial"}));
        QVERIFY(QFileInfo(run.target + ".partial").size() >= 3 * 1024);
    }

    // A server that does not take RFC 2217 commands still carries commands and answers;
    // changing the speed is refused with a message that says why.
    void serverWithoutRfc2217_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("plain telnet") << int(Ser2netFixture::Mode::Telnet);
        QTest::newRow("raw TCP") << int(Ser2netFixture::Mode::Raw);
    }
    void serverWithoutRfc2217() {
        QFETCH(int, mode);
        SimFixture sim({"--records", "12"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Ser2netFixture server(sim.device(), Ser2netFixture::Mode(mode));
        QVERIFY2(server.start(), qPrintable(server.error()));
        Rfc2217Line line;
        QByteArray received;
        connect(&line, &Line::received, this, [&](const QByteArray& b) { received += b; });
        OpenFailure failure;
        QVERIFY2(line.open(server.address(), Console, FlowControl::None, &failure),
                 qPrintable(failure.message(QStringLiteral("COM1"), server.address())));
        QString why;
        QVERIFY(!line.canChangeSpeed(&why));
        const QString refusal =
            QStringLiteral("The server at 127.0.0.1:%1 cannot change the line speed: it does "
                           "not offer RFC 2217 (Telnet Com Port Control) on that port. Set that "
                           "port to RFC 2217 mode.")
                .arg(server.port());
        QCOMPARE(why, refusal);

        line.write("\r\r\rSTATUS\r");
        QTRY_VERIFY_WITH_TIMEOUT(received.contains("NUMBER RECORDS IS   12\r\n"), 10000);
        QString error;
        QVERIFY(!line.applySettings(DownloadSpeed, &error));
        QCOMPARE(error, QStringLiteral("Cannot change the line settings of 127.0.0.1:%1 to "
                                       "115200,n,8,1: %2")
                            .arg(server.port())
                            .arg(refusal));
        QVERIFY(line.applySettings(*LineSettings::parse(QStringLiteral("9600,N,8,1")), &error));
        QVERIFY(line.isOpen());
    }

    // Opening fails with what to do: nobody at the address, or an address that is not one.
    void openFails_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("message");
        quint16 closed = 0;
        {
            QTcpServer probe; // a port that nothing listens on once the probe has gone
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closed = probe.serverPort();
        }
        const QString nobody = QStringLiteral("rfc2217://127.0.0.1:%1").arg(closed);
        QTest::newRow("connection refused")
            << nobody
            << QStringLiteral("No answer from 127.0.0.1:%1 (COM1): check the server's address "
                              "and that its port is in RFC 2217 mode")
                   .arg(closed);
        QTest::newRow("no port") << "rfc2217://127.0.0.1"
                                 << "Cannot open rfc2217://127.0.0.1 (COM1): the address has no "
                                    "port; write it as rfc2217://HOST:PORT, for example "
                                    "rfc2217://192.168.1.20:4001";
    }
    void openFails() {
        QFETCH(QString, device);
        QFETCH(QString, message);
        AppSettings::setPortDevice(1, device);
        TerminalEngine terminal;
        const auto e = catchTerminalError([&] { CommPort(terminal).open(); }); // COM1
        QVERIFY(e);
        QCOMPARE(e->code(), int(TerminalError::PortOpenFailed));
        QCOMPARE(e->text(), message);
        QVERIFY(!terminal.isOpen());
    }

    // A speed change goes out only once what was sent before it has had its time on the
    // server's line at the old speed; what is pending shows meanwhile.
    void speedChangeWaitsForTheWire() {
        ScriptedServer server(DoComPort);
        Rfc2217Line line;
        QVERIFY(line.open(server.address(), Console, FlowControl::None, nullptr));
        // The set-up: speed, data bits, parity, stop bits, flow control, faults to report.
        QTRY_VERIFY(server.got().endsWith(QByteArray::fromHex(
            "fffa2c0100002580fff0 fffa2c0208fff0 fffa2c0301fff0 fffa2c0401fff0 fffa2c0501fff0 "
            "fffa2c0a1efff0")));
        const QByteArray data(480, 'x'); // half a second at 9600 8N1
        const qsizetype dataAt = server.got().size();
        const qint64 writtenNs = server.nowNs();
        line.write(data);
        QVERIFY(line.pendingOutput() > 400);
        QString error;
        QVERIFY2(line.applySettings(DownloadSpeed, &error), qPrintable(error));
        QTRY_COMPARE(line.pendingOutput(), 0);
        const QByteArray setSpeed = QByteArray::fromHex("fffa2c010001c200fff0");
        QTRY_VERIFY(server.got().contains(setSpeed));
        QCOMPARE(server.got().mid(dataAt, data.size()), data);
        const qsizetype speedAt = server.got().indexOf(setSpeed);
        QCOMPARE(speedAt, dataAt + data.size());
        // Counted from the write, as a late server thread can only make it longer.
        const qint64 gapNs = server.arrivalOf(speedAt) - writtenNs;
        QVERIFY2(gapNs >= 499'000'000, qPrintable(QString::number(gapNs)));
    }

    // Modem lines and line faults that the server reports become line events.
    void serverReportsLines() {
        // DO COM-PORT-OPTION, then where the modem lines stand.
        ScriptedServer server(DoComPort + QByteArray::fromHex("fffa2c6b00fff0"));
        Rfc2217Line line;
        QSignalSpy events(&line, &Line::lineEvent);
        QVERIFY(line.open(server.address(), Console, FlowControl::None, nullptr));
        QTRY_VERIFY(line.modemSignals() == 0);
        // CTS and CD come up; a framing error.
        server.send(QByteArray::fromHex("fffa2c6b90fff0 fffa2c6a08fff0"));
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events.at(0).at(0).toInt(), 3);
        QCOMPARE(events.at(1).at(0).toInt(), 5);
        QCOMPARE(events.at(2).at(0).toInt(), 1004);
        QCOMPARE(line.modemSignals(), int(Line::Cts | Line::Cd));
    }

    // A server that speaks no telnet at all passes bytes as they are, 0xFF included, each way;
    // one that speaks telnet but refuses RFC 2217 has 0xFF doubled each way. Only the greeting
    // differs.
    void serverWithoutComPortPassesBytes_data() {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("onTheWire"); // what 41 FF 42 becomes
        QTest::addColumn<QByteArray>("serverSends");
        QTest::newRow("raw TCP") << QByteArray() << QByteArray::fromHex("41ff42")
                                 << QByteArray::fromHex("ff01");
        QTest::newRow("telnet without RFC 2217")
            << QByteArray::fromHex("fffe2c") << QByteArray::fromHex("41ffff42")
            << QByteArray::fromHex("ffff01");
    }
    void serverWithoutComPortPassesBytes() {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, onTheWire);
        QFETCH(QByteArray, serverSends);
        ScriptedServer server(greeting);
        Rfc2217Line line;
        QByteArray received;
        connect(&line, &Line::received, this, [&](const QByteArray& b) { received += b; });
        QVERIFY(line.open(server.address(), Console, FlowControl::None, nullptr));
        QVERIFY(!line.canChangeSpeed(nullptr));
        line.write(QByteArray::fromHex("41ff42"));
        QTRY_VERIFY2(server.got().endsWith(onTheWire), server.got().toHex(' ').constData());
        server.send(serverSends);
        QTRY_COMPARE(received, QByteArray::fromHex("ff01"));
    }

    // A server that takes up RFC 2217 only after the line has opened: the line is set up then,
    // once, and the speed can change.
    void serverAgreesLate() {
        ScriptedServer server(QByteArray::fromHex("fffb03")); // telnet, no word of RFC 2217
        Rfc2217Line line;
        QVERIFY(line.open(server.address(), Console, FlowControl::None, nullptr));
        QVERIFY(!line.canChangeSpeed(nullptr));
        server.send(DoComPort);
        QTRY_VERIFY(line.canChangeSpeed(nullptr));
        const QByteArray setUp = QByteArray::fromHex(
            "fffa2c0100002580fff0 fffa2c0208fff0 fffa2c0301fff0 fffa2c0401fff0 fffa2c0501fff0 "
            "fffa2c0a1efff0");
        QTRY_VERIFY(server.got().contains(setUp));
        QString error;
        QVERIFY2(line.applySettings(DownloadSpeed, &error), qPrintable(error));
        QTRY_VERIFY(server.got().endsWith(QByteArray::fromHex("fffa2c010001c200fff0 fffa2c0208fff0 "
                                                              "fffa2c0301fff0 fffa2c0401fff0")));
        QCOMPARE(server.got().count(setUp), 1);
    }

    // A server that sets another speed than the one asked for is told at once, and its port
    // is put back as it was; at opening, the line does not open.
    void speedRefusedByServer_data() {
        QTest::addColumn<bool>("atOpen");
        QTest::newRow("at opening") << true;
        QTest::newRow("on a change") << false;
    }
    void speedRefusedByServer() {
        QFETCH(bool, atOpen);
        ScriptedServer server(DoComPort);
        const QByteArray at300 = QByteArray::fromHex("fffa2c650000012cfff0");
        const QByteArray ask9600 = QByteArray::fromHex("fffa2c0100002580fff0");
        const QByteArray ask115200 = QByteArray::fromHex("fffa2c010001c200fff0");
        server.answer(ask9600, atOpen ? at300 : QByteArray::fromHex("fffa2c6500002580fff0"));
        server.answer(ask115200, at300);
        const QString at = server.address().mid(QStringLiteral("rfc2217://").size());
        Rfc2217Line line;
        OpenFailure failure;
        const bool opened = line.open(server.address(), Console, FlowControl::None, &failure);
        if (atOpen) {
            QVERIFY(!opened);
            QCOMPARE(failure.message(QStringLiteral("COM1"), server.address()),
                     QStringLiteral("Cannot open %1 (COM1): cannot set it up: The server at %2 set "
                                    "300 baud instead of 9600.")
                         .arg(server.address(), at));
            return;
        }
        QVERIFY(opened);
        QCOMPARE(line.confirmedSpeed(), 9600u);
        QString error;
        QVERIFY(!line.applySettings(DownloadSpeed, &error));
        QCOMPARE(error, QStringLiteral("Cannot change the line settings of %1 to 115200,n,8,1: The "
                                       "server at %1 set 300 baud instead of 115200.")
                            .arg(at));
        QTRY_VERIFY(server.got().endsWith(QByteArray::fromHex(
            "fffa2c0100002580fff0 fffa2c0208fff0 fffa2c0301fff0 fffa2c0401fff0")));
        QVERIFY(line.isOpen());
    }

    // What a server may do on purpose or by fault: nothing unagreed changes how its bytes are
    // read, and one that does not read what we send loses the line instead of our memory.
    void hostileServer_data() {
        QTest::addColumn<QByteArray>("sends");
        QTest::addColumn<bool>("floods");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("lost"); // the reason, "" when the line stays
        QTest::newRow("compression never agreed")
            << QByteArray("ABC") + QByteArray::fromHex("fffa56fff0 789c4b4c4a0600024d0127") << false
            << QByteArray("ABC")
            << "the device server began to compress what it sends, which was never agreed";
        QTest::newRow("overlong subnegotiation")
            << QByteArray("A") + QByteArray::fromHex("fffa2c") + QByteArray(20000, 'x') +
                   QByteArray::fromHex("fff0") + "B"
            << false << QByteArray("AB") << QString();
        QByteArray requests;
        for (int option = 100; option < 240; ++option)
            requests += QByteArray::fromHex("fffd") + char(option);
        QTest::newRow("floods requests and never reads")
            << requests << true << QByteArray()
            << "the device server does not read what is sent to it";
    }
    // The same flood before the server has agreed to anything: the line does not open, and
    // says why, instead of queueing answers for as long as the open waits.
    void floodWhileOpening() {
        QByteArray requests;
        for (int option = 100; option < 240; ++option)
            requests += QByteArray::fromHex("fffd") + char(option);
        ScriptedServer server{QByteArray()};
        server.floodOnConnect(requests);
        Rfc2217Line line;
        OpenFailure failure;
        QVERIFY(!line.open(server.address(), Console, FlowControl::None, &failure));
        QCOMPARE(failure.reason,
                 QStringLiteral("the device server does not read what is sent to it"));
    }
    void hostileServer() {
        QFETCH(QByteArray, sends);
        QFETCH(bool, floods);
        QFETCH(QByteArray, data);
        QFETCH(QString, lost);
        ScriptedServer server(DoComPort);
        Rfc2217Line line;
        QByteArray received;
        QString reason;
        connect(&line, &Line::received, this, [&](const QByteArray& b) { received += b; });
        connect(&line, &Line::lost, this, [&](const QString& r) { reason = r; });
        QVERIFY(line.open(server.address(), Console, FlowControl::None, nullptr));
        if (floods)
            server.flood(sends);
        else
            server.send(sends);
        if (lost.isEmpty()) {
            QTRY_COMPARE(received, data);
            QVERIFY(line.isOpen());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(reason, lost, 30000);
            QCOMPARE(received, data);
            QVERIFY(!line.isOpen());
        }
    }
};

QTEST_MAIN(TestRfc2217Line)
#include "tst_rfc2217_line.moc"
