// The terminal engine's XMODEM receive on an in-memory line: where received bytes go, what
// the user is told, and the refusals.

#include "CatchTerminalError.h"
#include "MemoryWire.h"
#include "TerminalEngine.h"

#include "TestFiles.h"
#include "XmodemBlocks.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace xmodem_test;
using test_files::readAll;

class TestTerminalEngineReceive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bytesGoToTheReceiverOnly();
    void finalAckLeavesBeforeSpeedChange();
    void lateEotAfterTheWordsIsAcknowledged();
    void endOfLineFails_data();
    void endOfLineFails();
    void refusals();

private:
    // Files under the class's temporary directory, shared by all its tests.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_config;
    QTemporaryDir m_dir;
};

void TestTerminalEngineReceive::initTestCase() {
    QVERIFY(m_config.isValid() && m_dir.isValid());
    // Keeps any settings the engine writes inside the temporary directory instead of the user's.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestTerminalEngineReceive::bytesGoToTheReceiverOnly() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    // Both prompt texts are watched, and both also appear inside the data sent below.
    terminal.watchPrompts({"Start XMODEM 1K reception now.", "Setting to 9600 baud"});
    terminal.startCapture(path("capture.txt"));
    QSignalSpy prompts(&terminal, &TerminalEngine::promptFound);
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);

    wire.receive("Start XMODEM 1K reception now.");
    QCOMPARE(prompts.size(), 1);
    const QString target = path("data.DATX");
    // Starts the XMODEM receive into target; the engine sends "C" at once to ask the sender for
    // CRC blocks.
    terminal.receiveInto(target);
    QVERIFY(terminal.receiving());
    QCOMPARE(wire.sent(), QByteArray("C"));

    // The data holds both prompts' texts: no one but the receiver may see them.
    QByteArray data = "Setting to 9600 baud\r\nStart XMODEM 1K reception now.";
    // Padded with x to 1500 bytes and sent as two 1024-byte blocks, so 2048 bytes arrive, the last
    // 548 being 0x1A padding.
    data = data.leftJustified(1500, 'x');
    wire.receive("\r\n" + blocks(data, {1024, 1024}));
    // One ACK per good block, after the initial C.
    QCOMPARE(wire.sent(), QByteArray("C") + QByteArray(2, ACK));
    // Nothing from the blocks reaches the screen.
    QVERIFY(!terminal.screenText().contains('x'));
    // Output and a speed change would garble the transfer: refused, and said why.
    for (const auto& refused : std::initializer_list<std::function<void()>>{
             [&] { terminal.sendText("typed meanwhile"); },
             [&] { terminal.switchLineSettings("9600,n,8,1"); },
             [&] { terminal.switchFlowControl(FlowControl(1)); }}) {
        const auto e = catchTerminalError(refused);
        QVERIFY(e);
        QCOMPARE(e->text(), TerminalEngine::DownloadRunning);
    }
    // The refused calls sent nothing and left the speed at its default of 57600.
    QCOMPARE(wire.sent(), QByteArray("C") + QByteArray(2, ACK));
    QCOMPARE(wire.settings().speed, 57600);
    // EndOfTransfer ends the receive; the text after it is ordinary input again, so the second
    // prompt is found and shown.
    wire.receive(EndOfTransfer + "\r\nSetting to 9600 baud\r\n");

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toBool(), true);
    // receiveFinished carries (success, message), and the message uses the native form of the
    // path.
    const QString told =
        QStringLiteral("Received 2048 bytes into %1").arg(QDir::toNativeSeparators(target));
    QCOMPARE(finished[0][1].toString(), told);
    QVERIFY(!terminal.receiving());
    QCOMPARE(readAll(target), data + QByteArray(2048 - 1500, 0x1A));

    QCOMPARE(prompts.size(), 2); // "Setting to 9600 baud" after the end, once
    QCOMPARE(prompts[1][0].toInt(), 1);
    terminal.sendText("\r");
    // The ACK drawn by the end of transfer leaves before the typed CR.
    QVERIFY(wire.sent().endsWith(QByteArray(1, ACK) + "\r"));
    const QString screen = terminal.screenText();
    // The engine writes its message onto the screen, ended by CR LF, before the text that came
    // after the transfer.
    QVERIFY2(screen.contains(told + "\r\n") && screen.indexOf(told) < screen.lastIndexOf("Setting"),
             qPrintable(screen));
    QCOMPARE(screen.count("Setting to 9600 baud"), 1);
    terminal.stopCapture();
    // The capture holds only bytes received outside the transfer: neither the blocks nor the
    // engine's own message.
    QCOMPARE(readAll(path("capture.txt")),
             QByteArray("Start XMODEM 1K reception now.\r\nSetting to 9600 baud\r\n"));
}

void TestTerminalEngineReceive::finalAckLeavesBeforeSpeedChange() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    terminal.watchPrompts({"Setting to 9600 baud"});
    QByteArray sentWhenSwitching;
    int drainsBefore = -1;
    // The handler switches speed as soon as the prompt after the transfer appears.
    connect(&terminal, &TerminalEngine::promptFound, this, [&] {
        sentWhenSwitching = wire.sent();
        drainsBefore = wire.drainCount();
        terminal.switchLineSettings("9600,n,8,1");
    });
    terminal.receiveInto(path("speed.DATX"));
    wire.receive(blocks(QByteArray(1024, 'd'), {1024}) + EndOfTransfer +
                 "Setting to 9600 baud\r\n");
    // By then C, the block's ACK and the NAK and ACK that EndOfTransfer draws have all been sent.
    QCOMPARE(sentWhenSwitching, QByteArray("C") + ACK + NAK + ACK);
    // A rising drainCount shows the line was drained as part of the switch, so the last ACK left
    // at the old speed.
    QVERIFY(wire.drainCount() > drainsBefore); // and it left before the speed changed
    QCOMPARE(wire.settings().speed, 9600);
}

// Two characters of noise after the NAKed EOT ended the receive as the sender's words; the
// sender, repeating its EOT, still gets its ACK after the end.
void TestTerminalEngineReceive::lateEotAfterTheWordsIsAcknowledged() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
    terminal.receiveInto(path("late.DATX"));
    // One block, then a single EOT answered with NAK, then "ab" that ends the receive.
    wire.receive(blocks(QByteArray(1024, 'd'), {1024}) + EOT + "ab");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(wire.sent(), QByteArray("C") + ACK + NAK);
    // The repeated EOT after the end still gets its ACK.
    wire.receive(QByteArray(1, EOT));
    QCOMPARE(wire.sent(), QByteArray("C") + ACK + NAK + ACK);
}

void TestTerminalEngineReceive::endOfLineFails_data() {
    QTest::addColumn<bool>("lost");
    QTest::newRow("line closed") << false;
    QTest::newRow("device lost") << true;
}

void TestTerminalEngineReceive::endOfLineFails() {
    QFETCH(bool, lost);
    const QString target = path("kept.DATX");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier data");
    }
    QFile::remove(target + ".partial"); // an earlier row's, which one as long would not replace
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
    terminal.receiveInto(target);
    // Only one 1024-byte block of the 2000 bytes is sent, so 1024 bytes have arrived when the line
    // ends.
    wire.receive(blocks(QByteArray(2000, 'n'), {1024}));
    if (lost)
        wire.loseDevice("the adapter was unplugged");
    else
        terminal.close();
    // The failure is reported from the event loop, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toBool(), false);
    const QString message = finished[0][1].toString();
    QVERIFY2(message.startsWith(lost ? "Receive failed: the line was lost"
                                     : "Receive failed: the line was closed"),
             qPrintable(message));
    const QString native = QDir::toNativeSeparators(target);
    QVERIFY2(message.endsWith(native + " was left unchanged; 1024 bytes arrived; they are in " +
                              native + ".partial"),
             qPrintable(message));
    QVERIFY(terminal.screenText().contains(message));
    // The target keeps its earlier content; the received bytes went to the .partial file instead.
    QCOMPARE(readAll(target), QByteArray("earlier data"));
    QVERIFY(!terminal.receiving());
}

void TestTerminalEngineReceive::refusals() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    // Refused with PortNotOpen while the line is closed.
    auto e = catchTerminalError([&] { terminal.receiveInto(path("closed.DATX")); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::PortNotOpen));

    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    // A target that cannot be created is refused, and the sender is sent Cancel.
    e = catchTerminalError([&] { terminal.receiveInto(path("no/such/folder/x.DATX")); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::FileFailed));
    QVERIFY2(e->text().contains("x.DATX"), qPrintable(e->text()));
    QVERIFY(!terminal.receiving());
    QCOMPARE(wire.sent(), Cancel); // the waiting sender is told at once, not left to wait
    wire.clearSent();

    terminal.receiveInto(path("first.DATX"));
    // A second receive while the first runs is refused and leaves the first running; only its C
    // was sent.
    e = catchTerminalError([&] { terminal.receiveInto(path("second.DATX")); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::TransferBusy));
    QVERIFY(terminal.receiving());
    QCOMPARE(wire.sent(), QByteArray("C"));
}

QTEST_GUILESS_MAIN(TestTerminalEngineReceive)
#include "tst_terminalengine_receive.moc"
