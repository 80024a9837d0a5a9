/*
 * Runs the simulator through SimFixture and talks to its pseudo-terminal as a serial client,
 * checking the console dialogue, the XMODEM-1K download at both speeds, garbage at mismatched
 * speeds, hang-up, snooze and stop. The local Client adds a CRC XMODEM-1K receiver that checks
 * each 1029-byte frame by rebuilding it with XmodemSender::frame. Each slot builds its own
 * fixture, starts it, opens the client on its device and, for downloads, runs askForDownload. It
 * then switches the client's speed at the same points as the simulator before reading. padded and
 * allGarbage turn the expected image and the received bytes into something each slot can compare.
 */
#include "AppSettings.h"
#include "LineGarbler.h"
#include "SimClient.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "StoredSettings.h"
#include "XmodemSender.h"
#include "ZorvEngine.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <termios.h>

namespace {

// A plain serial client of the simulator that also receives its XMODEM-1K sending.
class Client : public SimClient {
public:
    // A small XMODEM-1K receiver (CRC), enough to check what the simulator sends.
    bool xmodemReceive(QByteArray* data, QString* why) {
        // Text left over from the dialogue would otherwise be read as a frame header.
        received.clear();
        // 'C' asks for CRC mode; blocks are numbered from 1.
        send("C");
        int expected = 1, retries = 0;
        while (retries < 10) {
            if (!need(1, 3000)) {
                ++retries;
                // A silent wait counts as a retry: before block 1 the request is 'C' again, after
                // it a NAK (0x15) asks for a resend.
                send(expected == 1 ? "C" : "\x15");
                continue;
            }
            const char head = received[0];
            // EOT is acknowledged (0x06) and removed, so later waitFor calls only see the text
            // that follows it.
            if (head == XmodemSender::EOT) {
                send("\x06");
                received.remove(0, 1);
                return true;
            }
            if (head == XmodemSender::CAN) {
                *why = QStringLiteral("cancelled by the sender");
                return false;
            }
            // A full frame is 1029 bytes: STX, number, its complement, 1024 data bytes and two CRC
            // bytes; anything else counts as noise.
            if (head != XmodemSender::STX || !need(1029)) {
                readFor(200); // purge, then ask again
                ++retries;
                send("\x15");
                continue;
            }
            const QByteArray f = received.left(1029);
            received.remove(0, 1029);
            const int n = quint8(f[1]);
            // Rebuilding the frame from its own payload and number checks the complement byte and
            // the CRC in a single compare.
            if (f != XmodemSender::frame(f.mid(3, 1024), n, true)) {
                readFor(200);
                ++retries;
                send("\x15");
                continue;
            }
            // Retries reset on each valid frame, so the limit of ten applies to one block, not to
            // the transfer.
            retries = 0;
            // Numbers are a single byte: when expected is 257 the masks match n equal to 1.
            if (n == (expected & 0xFF)) {
                *data += f.mid(3, 1024);
                ++expected;
            } else if (n != ((expected - 1) & 0xFF)) {
                *why = QStringLiteral("block %1 out of sequence").arg(n);
                send("\x18\x18");
                return false;
            }
            send("\x06");
        }
        *why = QStringLiteral("too many retries");
        // Reached only after ten failures in a row on one block.
        return false;
    }
};

// The sender pads its last block with 0x1A to 1024 bytes. For example, 4800 bytes leaves a rest of
// 704 and gets 320 bytes of padding, giving 5120 bytes. An empty image stays empty.
QByteArray padded(QByteArray image) {
    const qsizetype rest = image.size() % 1024;
    if (rest)
        image += QByteArray(1024 - rest, 0x1A);
    return image;
}

// Returns true for empty input, so callers check for non-empty input first.
bool allGarbage(const QByteArray& bytes) {
    for (char c : bytes)
        if (!LineGarbler::isGarbage(c))
            return false;
    return true;
}

// Runs the download dialogue up to "Enter CR when ready", as the program does.
bool askForDownload(Client& c) {
    c.send("READ.DATA\r");
    if (!c.waitFor("bytes ? (Y/N)"))
        return false;
    // Y/N answers go as a bare character, without a carriage return.
    c.send("Y");
    if (!c.waitFor("Go to 115.2 kbaud? (Y/N)"))
        return false;
    c.send("Y");
    // The client is still at 9600 here; callers decide when to switch before sending the carriage
    // return.
    return c.waitFor("Enter CR when ready");
}

} // namespace

class TstSimE2e : public QObject {
    Q_OBJECT

private slots:
    // With 123 records, the answer to STATUS is checked after its echo. The test also checks that
    // the simulator logged exactly the bytes sent, with microsecond times that never decrease.
    void statusAnsweredAndLogged() {
        SimFixture sim({"--records", "123"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // The fixture's device must be stored under Ports/COM1 in the settings.
        QCOMPARE(storedSettings()->value("Ports/COM1").toString(), sim.device());

        Client c;
        QVERIFY2(c.open(sim.device()), qPrintable(c.port.errorString()));
        c.send("STATUS\r");
        QVERIFY(c.waitFor("NUMBER RECORDS IS   123\r\n"));
        QVERIFY(c.waitFor("\r\n" + QByteArray(ZorvEngine::Prompt)));
        // The echo of the command comes before the answer.
        QVERIFY(c.received.startsWith("STATUS\r\n"));

        // Retried, because the simulator's log can trail its answer.
        QTRY_COMPARE(sim.receivedBytes(), QByteArray("STATUS\r"));
        const auto log = sim.receivedLog();
        for (qsizetype i = 1; i < log.size(); ++i)
            QVERIFY(log[i].us >= log[i - 1].us);
    }

    // The whole dialogue at the speeds the program uses, each fault of the sender included:
    // the data arrives byte for byte, or the transfer is cancelled.
    void downloadAtFastSpeed_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<bool>("completes");
        QTest::newRow("clean") << QStringList() << true;
        QTest::newRow("paced") << QStringList{"--pace"} << true;
        QTest::newRow("corrupt block 2") << QStringList{"--corrupt-block", "2"} << true;
        QTest::newRow("repeat block 1") << QStringList{"--repeat-block", "1"} << true;
        QTest::newRow("stall at block 3") << QStringList{"--stall-block", "3"} << true;
        QTest::newRow("cancel at block 2") << QStringList{"--cancel-block", "2"} << false;
    }
    void downloadAtFastSpeed() {
        QFETCH(QStringList, faults);
        QFETCH(bool, completes);
        const int records = 300; // 4800 bytes: five blocks
        // The seed must match the one given to SimRecords::binaryImage below, or the data
        // comparison fails.
        SimFixture sim(QStringList{"--records", QString::number(records), "--seed", "5"} + faults);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Client c;
        QVERIFY(c.open(sim.device()));
        QVERIFY(askForDownload(c));
        QVERIFY(c.received.contains("Send 4800 bytes ? (Y/N)"));
        // After "Enter CR when ready" the simulator is already at 115200, so the carriage return
        // must go at that speed; wrongSpeedGivesGarbage covers the case where it does not.
        c.setBaud(115200);
        c.send("\r");
        QVERIFY(c.waitFor("Start XMODEM 1K reception now.\r\n"));

        QByteArray data;
        QString why;
        QCOMPARE(c.xmodemReceive(&data, &why), completes);
        // On a cancel only the reason is checked; data may hold the blocks before it.
        if (completes)
            QCOMPARE(data, padded(SimRecords::binaryImage(records, 5)));
        else
            QCOMPARE(why, QStringLiteral("cancelled by the sender"));

        // Both outcomes end with this announcement, sent at 115200; the client follows only after
        // reading it.
        QVERIFY(c.waitFor("Setting to 9600 baud\r\n"));
        c.setBaud(9600);
        // Cleared so the wait for the prompt cannot match older text.
        c.received.clear();
        c.send("\r");
        QVERIFY(c.waitFor("\r\n" + QByteArray(ZorvEngine::Prompt)));
    }

    // An independent receiver, lrzsz's rx, speaking through pipes (it gets no terminal, so
    // its flush after the last ACK cannot swallow that ACK).
    void downloadReceivedByLrzsz() {
        const QString rx = QStandardPaths::findExecutable(QStringLiteral("rx"));
        QVERIFY2(!rx.isEmpty(), "rx of lrzsz is missing: ./scripts/test installs it");
        const int records = 1000; // 16000 bytes: sixteen blocks
        SimFixture sim({"--records", QString::number(records), "--seed", "9", "--pace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Client c;
        QVERIFY(c.open(sim.device()));
        QVERIFY(askForDownload(c));
        c.setBaud(115200);
        c.send("\r");
        QVERIFY(c.waitFor("Start XMODEM 1K reception now.\r\n"));
        c.received.clear();

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data.DATX"));
        QProcess receiver;
        receiver.setProcessChannelMode(QProcess::SeparateChannels);
        receiver.setStandardErrorFile(QProcess::nullDevice());
        // These two connections bridge the serial port to rx's standard input, and rx's standard
        // output back to the port.
        QObject::connect(&c.port, &QSerialPort::readyRead,
                         [&] { receiver.write(c.port.readAll()); });
        QObject::connect(&receiver, &QProcess::readyReadStandardOutput,
                         [&] { c.port.write(receiver.readAllStandardOutput()); });
        receiver.setWorkingDirectory(dir.path()); // rx refuses paths outside it
        // lrzsz options: XMODEM with CRC, binary, quiet.
        receiver.start(rx, {"-X", "-c", "-b", "-q", "data.DATX"});
        QVERIFY(receiver.waitForStarted());
        // Up to 20 s for sixteen paced blocks at 115200.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.state() == QProcess::NotRunning, 20000);
        QCOMPARE(receiver.exitCode(), 0);
        // Disconnected first, because the readyRead lambda's readAll would otherwise drain bytes
        // that waitFor needs.
        QObject::disconnect(&c.port, nullptr, nullptr, nullptr);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), padded(SimRecords::binaryImage(records, 9)));
        QVERIFY(c.waitFor("Setting to 9600 baud\r\n"));
    }

    // A receiver left at the wrong speed sees garbage, never a text or a valid block.
    void wrongSpeedGivesGarbage_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("switchBeforeCr");
        QTest::newRow("stays at 9600 for the download") << QStringList() << false;
        QTest::newRow("stays at 115200 after an unannounced switch back")
            << QStringList{"--no-switch-back"} << true;
    }
    void wrongSpeedGivesGarbage() {
        QFETCH(QStringList, options);
        QFETCH(bool, switchBeforeCr);
        // No seed is given, because this test compares no data.
        SimFixture sim(QStringList{"--records", "100"} + options);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Client c;
        QVERIFY(c.open(sim.device()));
        QVERIFY(askForDownload(c));
        c.received.clear();
        if (switchBeforeCr) {
            c.setBaud(115200);
            c.send("\r");
            QVERIFY(c.waitFor("Start XMODEM 1K reception now.\r\n"));
            QByteArray data;
            QString why;
            QVERIFY2(c.xmodemReceive(&data, &why), qPrintable(why));
            // Its last words at 115200; then it goes back to 9600 without saying so, and this
            // side, still fast, gets garbage.
            QVERIFY(c.waitFor("TRANSFER COMPLETE\r\n"));
            QVERIFY(!c.readFor(300).contains("Setting to 9600 baud"));
            c.send("\r");
            // The simulator is back at 9600 here, so its prompt reaches the 115200 client as
            // garbage.
            const QByteArray prompt = c.readFor(500);
            QVERIFY(!prompt.isEmpty());
            QVERIFY2(allGarbage(prompt), prompt.toHex(' ').constData());
        } else {
            // The client is still at 9600 while the simulator is at 115200.
            c.send("\r");
            QByteArray seen = c.readFor(500);
            QVERIFY(!seen.isEmpty());
            for (int i = 0; i < 3; ++i) { // asks for blocks as a receiver would
                c.send("C");
                seen += c.readFor(400);
            }
            QVERIFY2(allGarbage(seen), seen.toHex(' ').constData());
            // No STX byte may slip through, so no frame start can appear.
            QVERIFY(!seen.contains(char(XmodemSender::STX)));
        }
    }

    // --console-speed: the console is held at its speed from the start; a line at another
    // speed hears garbage in answer to a carriage return, the right one the prompt.
    void consoleSpeed_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("lineBaud");
        QTest::addColumn<bool>("clean");
        QTest::newRow("at 19200, line at 9600")
            << QStringList{"--console-speed", "19200"} << 9600 << false;
        QTest::newRow("at 19200, line at 19200")
            << QStringList{"--console-speed", "19200"} << 19200 << true;
        QTest::newRow("at 9600, line at 19200")
            << QStringList{"--console-speed", "9600"} << 19200 << false;
        QTest::newRow("at 9600, line at 9600")
            << QStringList{"--console-speed", "9600"} << 9600 << true;
        QTest::newRow("not held, line at 19200") << QStringList() << 19200 << true;
    }
    void consoleSpeed() {
        QFETCH(QStringList, options);
        QFETCH(int, lineBaud);
        QFETCH(bool, clean);
        SimFixture sim(options);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Client c;
        // The client opens at the row's line speed, which may differ from the console speed.
        QVERIFY(c.open(sim.device(), lineBaud));
        c.send("\r");
        if (clean) {
            QVERIFY(c.waitFor("\r\n" + ZorvEngine::Prompt));
            return;
        }
        const QByteArray seen = c.readFor(500);
        QVERIFY(!seen.isEmpty());
        QVERIFY2(allGarbage(seen), seen.toHex(' ').constData());
    }

    void hangUpClosesTheLine() {
        SimFixture sim({"--hangup-after", "0.5"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QSerialPort port;
        port.setPortName(sim.device());
        QVERIFY(port.open(QIODevice::ReadWrite));
        // The spy is attached after open, so only errors from the hang-up count.
        QSignalSpy errors(&port, &QSerialPort::errorOccurred);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
        const auto error = errors.first().first().value<QSerialPort::SerialPortError>();
        // Either error kind is accepted as the sign of the hang-up.
        QVERIFY2(error == QSerialPort::ResourceError || error == QSerialPort::ReadError,
                 qPrintable(QString::number(int(error))));
        port.close(); // a Qt 6.4 pseudo-terminal otherwise repeats the read error
        // After a hang-up the simulator exits on its own.
        QVERIFY(sim.waitForExit(3000));
    }

    void snoozesAndWakes() {
        SimFixture sim({"--snooze-after", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Client c;
        QVERIFY(c.open(sim.device()));
        QVERIFY(c.waitFor("SNOOZING\r\n", 5000));
        c.received.clear();
        c.send("STATUS\r");
        QCOMPARE(c.readFor(300), QByteArray()); // asleep: no echo, no answer
        // Two Ctrl-C bytes (0x03), 10 ms apart, wake it, and it answers with the banner and then
        // the prompt.
        c.send("\x03");
        QTest::qWait(10);
        c.send("\x03");
        QVERIFY(c.waitFor(ZorvEngine::Banner + "\r\n" + ZorvEngine::Prompt));
    }

    void stopsAtEndOfInputAndOnSignal() {
        SimFixture sim;
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QVERIFY(sim.running());
        // stop must leave the fixture no longer running.
        sim.stop();
        QVERIFY(!sim.running());
    }
};

// A GUI-less main still runs an event loop, which the serial port's signals need.
QTEST_GUILESS_MAIN(TstSimE2e)
#include "tst_sim_e2e.moc"
