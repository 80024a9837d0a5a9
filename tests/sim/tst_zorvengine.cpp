/*
 * Exercises the simulated ZORV instrument engine. Bytes go in through receive(bytes, timeMs), time
 * moves on through tick(), and what the engine sends back is read with takeText() or with
 * takeOutput(), whose pieces each carry their own baud and checked flag. A table-driven test
 * compares whole console answers, echo included. The other tests follow the clock, deployments,
 * the download dialogue and its speed switches, the xmodem-only mode, failed downloads and
 * snoozing. Every test builds a fresh engine from config(), so SimRecords::generate(7, n) rebuilds
 * the same records the expected text is made from.
 */
#include "SimRecords.h"
#include "XmodemSender.h"
#include "ZorvEngine.h"
#include "ZorvPrompts.h"

#include <QTest>

namespace {

// Every console answer in these tests ends with this prompt.
const QByteArray P = ZorvEngine::Prompt;
// Texts the host program reacts to; they must appear only where the instrument really means them.
const QStringList ProgramPrompts = ZorvProtocol::promptTexts();

// The seed is fixed at 7 so the expected records can be regenerated here; three records give 48
// bytes, at 16 bytes each.
ZorvEngine::Config config(int records = 3) {
    ZorvEngine::Config c;
    c.records = records;
    c.seed = 7;
    return c;
}

// Receives a download from the engine as a simple XMODEM-1K receiver would; every piece of
// output on the way is kept in *seen.
QByteArray receive(ZorvEngine& e, qint64& t, QList<ZorvEngine::Output>* seen,
                   const QByteArray& answerFirst = "C") {
    QByteArray data;
    QByteArray reply = answerFirst;
    // The guard caps the exchange at 1000 replies, so an engine that never sends EOT yields "no
    // end" instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        // The first reply is answerFirst ("C" unless a test adds noise before it), and every later
        // reply is an ACK for the block just taken.
        e.receive(reply, t);
        const QList<ZorvEngine::Output> out = e.takeOutput();
        *seen += out;
        QByteArray bytes;
        for (const auto& o : out)
            bytes += o.bytes;
        // A lone EOT ends the transfer; it is ACKed so the engine can finish its side before the
        // data is returned.
        if (bytes == QByteArray(1, XmodemSender::EOT)) {
            e.receive(QByteArray(1, XmodemSender::ACK), t);
            return data;
        }
        // 1029 bytes is STX, block number and its complement, 1024 payload bytes and a two-byte
        // trailer, which is why the payload is taken from offset 3.
        if (bytes.size() != 1029 || bytes[0] != XmodemSender::STX)
            return "unexpected: " + bytes.left(40);
        const QByteArray payload = bytes.mid(3, 1024);
        // Rebuilding the frame from the payload and the received block number, then comparing byte
        // for byte, checks the header and the trailer together.
        if (bytes != XmodemSender::frame(payload, quint8(bytes[1]), true))
            return "bad frame";
        data += payload;
        reply = QByteArray(1, XmodemSender::ACK);
        // Each block moves the clock on 100 ms, so the engine's timers see time pass during a
        // download.
        t += 100;
    }
    return "no end";
}

} // namespace

class TstZorvEngine : public QObject {
    Q_OBJECT

    static QByteArray run(ZorvEngine& e, const QByteArray& in, qint64 t = 0) {
        // The whole input is handed over at the single time t, and only the text that came out is
        // returned.
        e.receive(in, t);
        return e.takeText();
    }

private slots:
    // Command in, answer out: the whole output, echo included, at the engine's start clock
    // 03/07/2026 14:30:00 with 3 records of seed 7.
    void commands_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        const QList<SimRecords::Record> recs = SimRecords::generate(7, 3);
        // Record i is printed with its 1-based number, as READ and TEXT.DUMP show it.
        auto rec = [&](int i) { return SimRecords::textLine(i + 1, recs[i]).toLatin1(); };

        QTest::newRow("empty line") << QByteArray("\r") << "\r\n" + P;
        // Three carriage returns, each answered by its own prompt.
        QTest::newRow("connect sequence")
            << QByteArray("\r\r\r") << "\r\n" + P + "\r\n" + P + "\r\n" + P;
        QTest::newRow("line feed ignored") << QByteArray("\n\r") << "\r\n" + P;
        QTest::newRow("DATE") << QByteArray("DATE\r") << "DATE\r\n03/07/2026\r\n" + P;
        QTest::newRow("TIME") << QByteArray("TIME\r") << "TIME\r\n14:30:00\r\n" + P;
        QTest::newRow("lower case typed") << QByteArray("date\r") << "date\r\n03/07/2026\r\n" + P;
        // A backspace echoes as backspace, space, backspace to erase the X on screen, and the X is
        // also dropped from the command.
        QTest::newRow("backspace edits")
            << QByteArray("DATX\bE\r") << "DATX\b \bE\r\n03/07/2026\r\n" + P;
        QTest::newRow("DATE= then DATE")
            << QByteArray("DATE= 12 31 2025\rDATE\r")
            << "DATE= 12 31 2025\r\nDATE SET 12/31/2025\r\n" + P + "DATE\r\n12/31/2025\r\n" + P;
        QTest::newRow("TIME= then TIME")
            << QByteArray("TIME= 22 05 09\rTIME\r")
            << "TIME= 22 05 09\r\nTIME SET 22:05:09\r\n" + P + "TIME\r\n22:05:09\r\n" + P;
        QTest::newRow("DATE= bad month") << QByteArray("DATE= 13 01 2025\r")
                                         << "DATE= 13 01 2025\r\n?? BAD ARGUMENTS FOR DATE\r\n" + P;
        QTest::newRow("TIME= missing field")
            << QByteArray("TIME= 22 05\r") << "TIME= 22 05\r\n?? BAD ARGUMENTS FOR TIME\r\n" + P;
        QTest::newRow("unknown") << QByteArray("FOO\r") << "FOO\r\n?? UNKNOWN COMMAND\r\n" + P;
        // The serial number follows the echo on the same line, after a space, rather than on a
        // line of its own; 987 is the engine's default.
        QTest::newRow("NEPH.SN on the echo line")
            << QByteArray("NEPH.SN\r") << "NEPH.SN 987\r\n" + P;
        // Setting the serial number prints no confirmation, only the prompt.
        QTest::newRow("NEPH.SN= then NEPH.SN")
            << QByteArray("NEPH.SN= 12345\rNEPH.SN\r")
            << "NEPH.SN= 12345\r\n" + P + "NEPH.SN 12345\r\n" + P;
        // With 3 records of 16 bytes, memory used is 48 bytes.
        QTest::newRow("STATUS") << QByteArray("STATUS\r")
                                << "STATUS\r\n"
                                   "ZORV NEPHELOMETER LOGGER  FIRMWARE 2.1 (SIMULATED)\r\n"
                                   "CLOCK 03/07/2026 14:30:00\r\n"
                                   "LOGGING STOPPED\r\n"
                                   "DEPLOYMENT START NOT SET  INTERVAL 00:10:00\r\n"
                                   "NEPH S/N 987\r\n"
                                   "NUMBER RECORDS IS   3\r\n"
                                   "MEMORY USED 48 OF 262144 BYTES\r\n" +
                                       P;
        // READ 5 with only 3 records prints the missing fourth and fifth as ERASED.
        QTest::newRow("REWIND, READ 5")
            << QByteArray("REWIND\rREAD 5\r")
            << "REWIND\r\nREAD POINTER AT BLOCK 1\r\n" + P + "READ 5\r\n" + rec(0) + "\r\n" +
                   rec(1) + "\r\n" + rec(2) + "\r\n00004 ERASED\r\n00005 ERASED\r\n" + P;
        // READ keeps a read pointer between commands: READ 2 gives records 1 and 2, the next READ
        // 1 gives record 3, and REWIND moves the pointer back to record 1.
        QTest::newRow("READ goes on, REWIND restarts")
            << QByteArray("READ 2\rREAD 1\rREWIND\rREAD 1\r")
            << "READ 2\r\n" + rec(0) + "\r\n" + rec(1) + "\r\n" + P + "READ 1\r\n" + rec(2) +
                   "\r\n" + P + "REWIND\r\nREAD POINTER AT BLOCK 1\r\n" + P + "READ 1\r\n" +
                   rec(0) + "\r\n" + P;
        QTest::newRow("TEXT.DUMP")
            << QByteArray("TEXT.DUMP\r") << "TEXT.DUMP\r\n" + SimRecords::textDump(recs) + P;
        // The two ETX do nothing while not logging; only the two carriage returns are answered.
        QTest::newRow("stop sequence, not logging")
            << QByteArray("\x03\x03\r\r") << "\r\n" + P + "\r\n" + P;
        // While logging, ETX, ETX, CR stops it and reports LOGGING STOPPED; the last CR gets a
        // plain prompt.
        QTest::newRow("GO.LOG, stop sequence")
            << QByteArray("GO.LOG\r\x03\x03\r\r")
            << "GO.LOG\r\nLOGGING STARTS IN 5 SECONDS, INTERVAL 00:10:00\r\n" + P +
                   "\r\nLOGGING STOPPED\r\n" + P + "\r\n" + P;
        // ETX throws away the typed "DAT", though its echo stays on screen, so the CR runs an
        // empty line.
        QTest::newRow("ETX drops the typed line") << QByteArray("DAT\x03\r") << "DAT\r\n" + P;
        QTest::newRow("READ.DATA, no") << QByteArray("READ.DATA\rN")
                                       << "READ.DATA\r\nSend 48 bytes ? (Y/N)N\r\n"
                                          "TRANSFER CANCELLED\r\n" +
                                              P;
        // The X is neither echoed nor taken as an answer, and ETX cancels the question.
        QTest::newRow("READ.DATA, ETX cancels")
            << QByteArray("READ.DATA\rX\x03")
            << "READ.DATA\r\nSend 48 bytes ? (Y/N)\r\nTRANSFER CANCELLED\r\n" + P;
        QTest::newRow("LOG without start")
            << QByteArray("LOG\r") << "LOG\r\n?? SET SD= AND ST= FIRST\r\n" + P;
        // SD= takes a two-digit year, and LOG then reports the armed start and interval.
        QTest::newRow("deployment commands")
            << QByteArray("SD= 03 08 26\rST= 09 00 00\rLOGINT= 00 00 30\rLOG\r")
            << "SD= 03 08 26\r\n" + P + "ST= 09 00 00\r\n" + P + "LOGINT= 00 00 30\r\n" + P +
                   "LOG\r\nDEPLOYMENT ARMED: START 03/08/26 09:00:00  INTERVAL 00:00:30\r\n" + P;
        // February 30 is rejected, so the day is checked against the month.
        QTest::newRow("SD= bad day")
            << QByteArray("SD= 02 30 26\r") << "SD= 02 30 26\r\n?? BAD ARGUMENTS FOR SD\r\n" + P;
        QTest::newRow("LOGINT= zero") << QByteArray("LOGINT= 00 00 00\r")
                                      << "LOGINT= 00 00 00\r\n?? BAD ARGUMENTS FOR LOGINT\r\n" + P;
    }
    void commands() {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        // Each row runs on a new engine at time 0, so no row's state carries into another.
        ZorvEngine e(config());
        QCOMPARE(run(e, in), out);
    }

    // The program acts on these texts wherever they appear; only the real events may show
    // them, and "NEPH.SN" only in the echo that the serial number follows.
    void programPromptsOnlyWhereTheyBelong() {
        // 40 records, so READ 50 passes over both stored and erased records.
        ZorvEngine e(config(40));
        QByteArray all;
        for (const char* cmd :
             {"\r", "STATUS\r", "DATE\r", "TIME\r", "DATE= 01 02 2027\r", "TIME= 01 02 03\r",
              "GO.LOG\r", "\x03\x03\r", "REWIND\r", "READ 50\r", "FOO\r", "SD= 01 01 27\r",
              "ST= 01 00 00\r", "LOGINT= 00 05 00\r", "LOG\r", "DATE= 13\r"})
            all += run(e, cmd);
        for (const QString& p : ProgramPrompts)
            QVERIFY2(!all.contains(p.toLatin1()), qPrintable(p));
        QVERIFY(!all.contains("NEPH.SN")); // only an echo of what the host typed may hold it

        // The dump must hold "OK" exactly once, just before the closing prompt.
        const QByteArray dump = run(e, "TEXT.DUMP\r");
        QCOMPARE(dump.count("OK"), 1);
        QVERIFY(dump.endsWith("OK\r\n" + P));
    }

    void clockKeepsRunning() {
        ZorvEngine e(config());
        // The clock is set at t=1000 to 12/31/2025 23:59:58. 3500 ms later it reads 58 + 3.5 =
        // 61.5 s past 23:59, so TIME shows 00:00:01 with the fraction dropped, and the date has
        // rolled to 01/01/2026.
        run(e, "DATE= 12 31 2025\rTIME= 23 59 58\r", 1000);
        QCOMPARE(run(e, "TIME\rDATE\r", 1000 + 3500),
                 "TIME\r\n00:00:01\r\n" + P + "DATE\r\n01/01/2026\r\n" + P);
    }

    void deploymentStartsAndLogs() {
        ZorvEngine e(config());
        // The start is one minute after the engine's start clock of 14:30:00, so the first
        // deadline falls at 60000 ms.
        run(e, "SD= 03 07 26\rST= 14 31 00\rLOGINT= 00 00 30\rNEPH.SN= 4321\rLOG\r");
        QVERIFY(run(e, "STATUS\r")
                    .contains("\r\nLOGGING WAITING FOR START\r\n"
                              "DEPLOYMENT START 03/07/26 14:31:00  INTERVAL "
                              "00:00:30\r\nNEPH S/N 4321\r\n"));
        QCOMPARE(e.nextDeadlineMs(), qint64(60000));
        e.tick(59999);
        QCOMPARE(e.logging(), ZorvEngine::Logging::Waiting);
        // At 120000 ms, records are logged at 14:31:00, 14:31:30 and 14:32:00: three added to the
        // three at start, the last at 14:32.
        e.tick(60000 + 30000 * 2);
        QCOMPARE(e.logging(), ZorvEngine::Logging::Active);
        QCOMPARE(e.records().size(), 3 + 3);
        QCOMPARE(e.records().last().time,
                 SimRecords::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(14, 32))));
        QVERIFY(run(e, "STATUS\r", 120000).contains("NUMBER RECORDS IS   6\r\n"));
        // The stop sequence ends logging, so even a far-off tick adds no more records.
        run(e, QByteArray("\x03\x03\r"), 120000);
        e.tick(1000000);
        QCOMPARE(e.records().size(), 6);
    }

    void goLogStartsAfterFiveSeconds() {
        ZorvEngine e(config());
        // GO.LOG at t=0 starts logging at 5000 ms and logs the first record at once; a 10 s
        // interval keeps a second one out of this test.
        run(e, "LOGINT= 00 00 10\rGO.LOG\r", 0);
        e.tick(4999);
        QCOMPARE(e.records().size(), 3);
        e.tick(5000);
        QCOMPARE(e.logging(), ZorvEngine::Logging::Active);
        QCOMPARE(e.records().size(), 4);
    }

    // The whole download dialogue, the sender and the speeds each piece goes out at.
    void downloadAtFastSpeed() {
        const int records = 200; // 3200 bytes: four blocks, the last one padded
        ZorvEngine e(config(records));
        qint64 t = 0;
        QCOMPARE(run(e, "READ.DATA\r", t), "READ.DATA\r\nSend 3200 bytes ? (Y/N)");
        // Answering Y to the size question leads to the speed question.
        QCOMPARE(run(e, "Y", t), "Y\r\nGo to 115.2 kbaud? (Y/N)");
        // The answer is echoed at 9600 while baud() already reports 115200, since each output
        // piece keeps the speed it actually goes out at.
        e.receive("Y", t);
        const QList<ZorvEngine::Output> ask = e.takeOutput();
        QCOMPARE(ask.size(), 1);
        QCOMPARE(ask[0].bytes, "Y\r\nEnter CR when ready");
        QCOMPARE(ask[0].baud, 9600);
        QCOMPARE(e.baud(), 115200);

        // The CR the host sends when ready gets the start message at 115200, already marked
        // checked.
        e.receive("\r", t);
        const QList<ZorvEngine::Output> start = e.takeOutput();
        QCOMPARE(start.size(), 1);
        QCOMPARE(start[0].bytes, "\r\nStart XMODEM 1K reception now.\r\n");
        QCOMPARE(start[0].baud, 115200);
        QVERIFY(start[0].checked);

        QList<ZorvEngine::Output> seen;
        const QByteArray data = receive(e, t, &seen);
        QByteArray expected = SimRecords::binaryImage(records, 7);
        // 3200 bytes fill three blocks and part of a fourth, which is padded with 0x1A up to 4096.
        expected += QByteArray(4096 - expected.size(), 0x1A);
        QCOMPARE(data, expected);
        for (const auto& o : seen)
            QVERIFY(o.baud == 115200 && o.checked);

        QCOMPARE(e.takeText(), QByteArray()); // a short pause before the closing words
        // After AfterTransferMs the closing words go out at 115200, and only then does the engine
        // drop to 9600.
        e.tick(t + ZorvEngine::AfterTransferMs);
        const QList<ZorvEngine::Output> end = e.takeOutput();
        QCOMPARE(end.size(), 1);
        QCOMPARE(end[0].bytes, "\r\nTRANSFER COMPLETE\r\n\r\nSetting to 9600 baud\r\n");
        QCOMPARE(end[0].baud, 115200);
        QCOMPARE(e.baud(), 9600);
        QCOMPARE(e.lastTransfer(), QStringLiteral("complete"));

        // The host's next CR is answered at 9600 with a prompt.
        e.receive("\r", t + 500);
        const QList<ZorvEngine::Output> back = e.takeOutput();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].bytes, "\r\n" + P);
        QCOMPARE(back[0].baud, 9600);
        QVERIFY(back[0].checked); // from now on a receiver at 115200 sees garbage
    }

    void downloadAtConsoleSpeed() {
        ZorvEngine e(config(5));
        qint64 t = 0;
        run(e, "READ.DATA\rY", t);
        // Declining the fast speed starts the transfer at once, with no "Enter CR" step, at 9600.
        QCOMPARE(run(e, "N", t), "N\r\nStart XMODEM 1K reception now.\r\n");
        QCOMPARE(e.baud(), 9600);
        QList<ZorvEngine::Output> seen;
        QByteArray expected = SimRecords::binaryImage(5, 7);
        // 5 records make 80 bytes, padded to a single 1024-byte block.
        expected += QByteArray(1024 - expected.size(), 0x1A);
        QCOMPARE(receive(e, t, &seen, "C"), expected);
        e.tick(t + ZorvEngine::AfterTransferMs);
        // The speed never changed, so no "Setting to 9600 baud" line is sent.
        QCOMPARE(e.takeText(), "\r\nTRANSFER COMPLETE\r\n" + P);
    }

    // Without the console the receiver's 'C' starts the download at once, at the fast speed,
    // after whatever noise came first; each later receiver gets it again.
    // A console speed given holds from the first answer on, and a dialogue given up goes back
    // to it rather than to 9600.
    void consoleSpeedHeld() {
        ZorvEngine::Config c = config();
        c.consoleBaud = 19200;
        ZorvEngine e(c);
        e.receive("\r", 0);
        const QList<ZorvEngine::Output> first = e.takeOutput();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].bytes, "\r\n" + P);
        QCOMPARE(first[0].baud, 19200);
        QVERIFY(first[0].checked);
        // "READ.DATA" then Y and Y reaches the fast speed; the ETX that follows abandons the
        // dialogue and returns to the 19200 console speed.
        run(e, "READ.DATA\rYY", 0);
        QCOMPARE(e.baud(), 115200);
        run(e, QByteArray(1, ZorvEngine::ETX), 0);
        QCOMPARE(e.baud(), 19200);
    }

    void xmodemOnlyServesEachReceiver() {
        const int records = 200;
        ZorvEngine::Config c = config(records);
        c.xmodemOnly = true;
        ZorvEngine e(c);
        qint64 t = 0;
        // In xmodem-only mode console commands get neither echo nor answer.
        QCOMPARE(run(e, "READ.DATA\rSTATUS\r", t), QByteArray()); // no console, no echo
        QByteArray expected = SimRecords::binaryImage(records, 7);
        expected += QByteArray(4096 - expected.size(), 0x1A);
        const QByteArray noiseFirst = "\r" + QByteArray(1, ZorvEngine::ETX) + "C";
        // First a receiver whose 'C' comes after a CR and an ETX, then a plain one; each must get
        // the whole image again.
        for (const QByteArray& start : {noiseFirst, QByteArray("C")}) {
            QList<ZorvEngine::Output> seen;
            QCOMPARE(receive(e, t, &seen, start), expected);
            for (const auto& o : seen)
                QVERIFY(o.baud == 115200 && o.checked);
            e.tick(t + ZorvEngine::AfterTransferMs);
            QCOMPARE(e.takeText(), QByteArray()); // no closing words
            QCOMPARE(e.lastTransfer(), QStringLiteral("complete"));
            QCOMPARE(e.baud(), 115200);
            // The clock is moved past the previous transfer's closing pause before the next
            // receiver starts.
            t += ZorvEngine::AfterTransferMs;
        }
    }

    // How a download that does not complete ends, and what the instrument says then.
    void downloadEnds_data() {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QByteArray>("receiverSends");
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<QByteArray>("closing");
        // Two CAN bytes from the receiver cancel the transfer.
        QTest::newRow("receiver cancels")
            << true << QByteArray("\x18\x18") << ZorvEngine::AfterTransferMs
            << QByteArray("\r\nTRANSFER FAILED: CANCELLED BY THE RECEIVER\r\n"
                          "\r\nSetting to 9600 baud\r\n");
        // With no receiver, the engine waits StartTimeoutMs, then sends two CAN bytes of its own
        // before the failure text.
        QTest::newRow("no receiver")
            << true << QByteArray() << XmodemSender::StartTimeoutMs + ZorvEngine::AfterTransferMs
            << QByteArray("\x18\x18\r\nTRANSFER FAILED: NO RECEIVER\r\n"
                          "\r\nSetting to 9600 baud\r\n");
        // With announceSwitchBack off the speed still drops to 9600, but the switch goes
        // unannounced.
        QTest::newRow("switch back not announced")
            << false << QByteArray("\x18\x18") << ZorvEngine::AfterTransferMs
            << QByteArray("\r\nTRANSFER FAILED: CANCELLED BY THE RECEIVER\r\n");
    }
    void downloadEnds() {
        QFETCH(bool, announce);
        QFETCH(QByteArray, receiverSends);
        QFETCH(qint64, waitMs);
        QFETCH(QByteArray, closing);
        ZorvEngine::Config c = config(5);
        c.announceSwitchBack = announce;
        ZorvEngine e(c);
        // Y to send, Y to the fast speed, and CR when ready.
        QVERIFY(run(e, "READ.DATA\rYY\r", 0).endsWith("Start XMODEM 1K reception now.\r\n"));
        e.receive(receiverSends, 0);
        // The tick at 0 handles what the receiver sent; the tick at waitMs reaches the timeout or
        // the pause, and a deadline due within a second after that is run too, so the closing text
        // has been sent in each case.
        e.tick(0);
        e.tick(waitMs);
        if (e.nextDeadlineMs() >= 0 && e.nextDeadlineMs() <= waitMs + 1000)
            e.tick(e.nextDeadlineMs());
        QCOMPARE(e.takeText(), closing);
        QCOMPARE(e.baud(), 9600);
        QVERIFY(!e.transferring());
    }

    void dialogueTimesOutBackAtConsoleSpeed() {
        ZorvEngine e(config());
        run(e, "READ.DATA\rYY", 0);
        QCOMPARE(e.baud(), 115200);
        e.tick(ZorvEngine::DialogueTimeoutMs);
        // With no CR the dialogue times out: the switch back is announced before the timeout
        // message.
        QCOMPARE(e.takeText(), "\r\nSetting to 9600 baud\r\nTRANSFER TIMED OUT\r\n");
        QCOMPARE(e.baud(), 9600);
    }

    // A long answer keeps the instrument awake until it has left the line.
    void noSnoozeWhileSending() {
        ZorvEngine::Config c = config(500);
        c.snoozeAfterMs = 1000;
        ZorvEngine e(c);
        const QByteArray dump = run(e, "TEXT.DUMP\r", 0);
        // At 9600 baud with 10 bits per byte, each byte takes 10000/9600 ms; adding 9599 rounds
        // the line time up to whole milliseconds.
        const qint64 lineTime = (dump.size() * 10000 + 9599) / 9600; // about 32 s at 9600
        // The idle time counts from when the dump has left the line, so one millisecond short of
        // 1000 ms after that, there is no snooze yet.
        e.tick(lineTime + 999);
        QCOMPARE(e.takeText(), QByteArray());
        e.tick(lineTime + 1000);
        QCOMPARE(e.takeText(), "\r\nSNOOZING\r\n");
    }

    void snoozesAndWakes_data() {
        QTest::addColumn<QByteArray>("whileAsleep");
        QTest::addColumn<qint64>("gapMs"); // between the two ETX
        QTest::addColumn<bool>("wakes");
        // ETX pairs 10 ms apart wake the engine; at 3000 ms apart they do not, and text typed
        // while asleep neither wakes it nor stops the pair that follows from doing so.
        QTest::newRow("wake sequence") << QByteArray() << qint64(10) << true;
        QTest::newRow("typing does not wake") << QByteArray("STATUS\r") << qint64(10) << true;
        QTest::newRow("ETX too far apart") << QByteArray() << qint64(3000) << false;
    }
    void snoozesAndWakes() {
        QFETCH(QByteArray, whileAsleep);
        QFETCH(qint64, gapMs);
        QFETCH(bool, wakes);
        ZorvEngine::Config c = config();
        c.snoozeAfterMs = 30000;
        ZorvEngine e(c);
        // quiet is when the answer to the CR at 1000 ms has finished leaving the line.
        const qint64 quiet = 1000 + (run(e, "\r", 1000).size() * 10000 + 9599) / 9600;
        e.tick(quiet + 29999);
        QCOMPARE(e.takeText(), QByteArray());
        e.tick(quiet + 30000);
        QCOMPARE(e.takeText(), "\r\nSNOOZING\r\n");
        QVERIFY(e.asleep());
        // While asleep nothing is echoed or answered.
        QCOMPARE(run(e, whileAsleep, 40000), QByteArray());
        // A single ETX stays silent; only the second can wake.
        QCOMPARE(run(e, "\x03", 50000), QByteArray());
        const QByteArray woke = run(e, "\x03", 50000 + gapMs);
        QCOMPARE(!e.asleep(), wakes);
        QCOMPARE(woke, wakes ? "\r\n" + ZorvEngine::Banner + "\r\n" + P : QByteArray());
        if (wakes) { // the idle time counts again once the banner has left the line
            const qint64 sent = 50000 + gapMs + (woke.size() * 10000 + 9599) / 9600;
            // The next snooze is due 30000 ms after the banner and prompt have been sent.
            QCOMPARE(e.nextDeadlineMs(), sent + 30000);
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstZorvEngine)
#include "tst_zorvengine.moc"
