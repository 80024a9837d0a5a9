// The terminal control's XMODEM receive on an in-memory line: where received bytes go, what
// the user is told, the transfer operation and the refusals.

#include "CatchTerminalError.h"
#include "MemoryWire.h"
#include "TerminalControl.h"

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

// Each slot builds its own MemoryWire and TerminalControl, so the slots share only the two
// temporary directories and the environment set in initTestCase.
class TestTerminalControlReceive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bytesGoToTheReceiverOnly();
    void finalAckLeavesBeforeSpeedChange();
    void endOfLineFails_data();
    void endOfLineFails();
    void refusals();
    void transferOperation();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // XDG_CONFIG_HOME points here, so configuration looked up through that variable lands in a
    // directory that is removed when the test object is destroyed.
    QTemporaryDir m_config;
    // Holds every received file and the capture file; path() builds names inside it.
    QTemporaryDir m_dir;
};

void TestTerminalControlReceive::initTestCase() {
    QVERIFY(m_config.isValid() && m_dir.isValid());
    // initTestCase runs before any other slot, so the variable is set before the first
    // TerminalControl is constructed.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestTerminalControlReceive::bytesGoToTheReceiverOnly() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    comm.watchPrompts({"Start XMODEM 1K reception now.", "Setting to 9600 baud"});
    comm.setCaptureTo(path("capture.txt"));
    QSignalSpy prompts(&comm, &TerminalControl::triggerMatched);
    QSignalSpy finished(&comm, &TerminalControl::receiveFinished);

    // The start prompt arrives before the receive is set up, so the prompt watcher sees it: one
    // match.
    wire.receive("Start XMODEM 1K reception now.");
    QCOMPARE(prompts.size(), 1);
    const QString target = path("data.DATX");
    comm.setReceiveFile(target);
    QVERIFY(comm.receiving());
    // Starting the receive sends exactly one byte, "C", the XMODEM request for a CRC-checked
    // transfer.
    QCOMPARE(wire.sent(), QByteArray("C"));

    // The data holds both prompts' texts: no one but the receiver may see them.
    QByteArray data = "Setting to 9600 baud\r\nStart XMODEM 1K reception now.";
    // Padding with 'x' to 1500 bytes gives the screen check below a byte found only in the
    // payload. Two 1024-byte blocks carry it, so 2048 - 1500 = 548 bytes of 0x1A follow it in the
    // file.
    data = data.leftJustified(1500, 'x');
    // The leading "\r\n" is ordinary line text, as the expected capture at the end shows; each of
    // the two blocks is answered with one ACK.
    wire.receive("\r\n" + blocks(data, {1024, 1024}));
    QCOMPARE(wire.sent(), QByteArray("C") + QByteArray(2, ACK));
    QVERIFY(!comm.screenText().contains('x'));
    // Output and a speed change would garble the transfer: refused, and said why.
    for (const auto& refused : std::initializer_list<std::function<void()>>{
             [&] { comm.setSendText("typed meanwhile"); }, [&] { comm.setSettings("9600,n,8,1"); },
             [&] { comm.setHandshaking(1); }}) {
        // Each call must throw a TerminalError with the DownloadRunning text instead of acting.
        const auto e = catchTerminalError(refused);
        QVERIFY(e);
        QCOMPARE(e->text(), TerminalControl::DownloadRunning);
    }
    QCOMPARE(wire.sent(), QByteArray("C") + QByteArray(2, ACK));
    QCOMPARE(wire.settings().speed, 57600);
    // The speed prompt comes after EndOfTransfer, outside the transfer, so it is shown and
    // matched.
    wire.receive(EndOfTransfer + "\r\nSetting to 9600 baud\r\n");

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toBool(), true);
    const QString told =
        QStringLiteral("Received 2048 bytes into %1").arg(QDir::toNativeSeparators(target));
    QCOMPARE(finished[0][1].toString(), told);
    QVERIFY(!comm.receiving());
    QCOMPARE(readAll(target), data + QByteArray(2048 - 1500, 0x1A));

    QCOMPARE(prompts.size(), 2); // "Setting to 9600 baud" after the end, once
    // The index is the prompt's position in the list given to watchPrompts; here it is the second.
    QCOMPARE(prompts[1][0].toInt(), 1);
    comm.setSendText("\r");
    // The typed carriage return comes straight after the transfer's last ACK, so output works
    // again once the receive has ended.
    QVERIFY(wire.sent().endsWith(QByteArray(1, ACK) + "\r"));
    const QString screen = comm.screenText();
    // The success message ends with "\r\n" and sits on the screen before the later prompt text.
    QVERIFY2(screen.contains(told + "\r\n") && screen.indexOf(told) < screen.lastIndexOf("Setting"),
             qPrintable(screen));
    // Only the copy that came after the transfer is displayed, not the one inside the payload.
    QCOMPARE(screen.count("Setting to 9600 baud"), 1);
    // The capture is ended before the file is read; it holds the two lines outside the transfer
    // and nothing of the payload.
    comm.setCaptureTo("");
    QCOMPARE(readAll(path("capture.txt")),
             QByteArray("Start XMODEM 1K reception now.\r\nSetting to 9600 baud\r\n"));
}

// The handler switches speed the moment the post-transfer prompt matches. Just before it calls
// setSettings, it records what has been sent and the drain count.
void TestTerminalControlReceive::finalAckLeavesBeforeSpeedChange() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    comm.watchPrompts({"Setting to 9600 baud"});
    QByteArray sentWhenSwitching;
    int drainsBefore = -1;
    connect(&comm, &TerminalControl::triggerMatched, this, [&] {
        sentWhenSwitching = wire.sent();
        drainsBefore = wire.drainCount();
        comm.setSettings("9600,n,8,1");
    });
    comm.setReceiveFile(path("speed.DATX"));
    // 1024 bytes fill one block exactly, so there is no padding; the prompt follows EndOfTransfer
    // in the same delivery.
    wire.receive(blocks(QByteArray(1024, 'd'), {1024}) + EndOfTransfer +
                 "Setting to 9600 baud\r\n");
    // By the time the prompt fires, the start request, the block's ACK and the NAK and ACK
    // answering EndOfTransfer have all gone out.
    QCOMPARE(sentWhenSwitching, QByteArray("C") + ACK + NAK + ACK);
    QVERIFY(wire.drainCount() > drainsBefore); // and it left before the speed changed
    QCOMPARE(wire.settings().speed, 9600);
}

void TestTerminalControlReceive::endOfLineFails_data() {
    QTest::addColumn<bool>("lost");
    QTest::newRow("line closed") << false;
    QTest::newRow("device lost") << true;
}

void TestTerminalControlReceive::endOfLineFails() {
    QFETCH(bool, lost);
    const QString target = path("kept.DATX");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier data");
    }
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    QSignalSpy finished(&comm, &TerminalControl::receiveFinished);
    comm.setReceiveFile(target);
    // The transfer is still unfinished when the line ends below.
    wire.receive(blocks(QByteArray(2000, 'n'), {1024}));
    if (lost)
        wire.loseDevice("the adapter was unplugged");
    else
        comm.setLineOpen(false);
    // Polls while running the event loop, so a finish that is reported later is still seen.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toBool(), false);
    const QString message = finished[0][1].toString();
    QVERIFY2(message.startsWith(lost ? "Receive failed: the line was lost"
                                     : "Receive failed: the line was closed"),
             qPrintable(message));
    // The message names the target, and the file keeps its earlier content.
    QVERIFY(message.endsWith(QDir::toNativeSeparators(target) + " was left unchanged"));
    QVERIFY(comm.screenText().contains(message));
    QCOMPARE(readAll(target), QByteArray("earlier data"));
    QVERIFY(!comm.receiving());
}

// The first refusal needs the line still closed, so the order of these steps matters.
void TestTerminalControlReceive::refusals() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    auto e = catchTerminalError([&] { comm.setReceiveFile(path("closed.DATX")); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::PortNotOpen));

    comm.setLineOpen(true);
    // The folder does not exist; the error text names the file.
    e = catchTerminalError([&] { comm.setReceiveFile(path("no/such/folder/x.DATX")); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::FileFailed));
    QVERIFY2(e->text().contains("x.DATX"), qPrintable(e->text()));
    QVERIFY(!comm.receiving());
    QCOMPARE(wire.sent(), Cancel); // the waiting sender is told at once, not left to wait
    wire.clearSent();

    comm.setReceiveFile(path("first.DATX"));
    // A second receive while one is running is refused; the first keeps running with its single
    // start request.
    e = catchTerminalError([&] { comm.setReceiveFile(path("second.DATX")); });
    QVERIFY(e);
    QCOMPARE(e->code(), int(TerminalError::TransferBusy));
    QVERIFY(comm.receiving());
    QCOMPARE(wire.sent(), QByteArray("C"));
}

// The save-file asker plays the dialog; an empty answer is taken as cancelling it.
void TestTerminalControlReceive::transferOperation() {
    MemoryWire wire;
    TerminalControl comm(nullptr, wire.factory());
    comm.setLineOpen(true);
    int asked = 0;
    QString answer;
    // answer is captured by reference, so setting it later changes what the second call returns.
    comm.setSaveFileAsker([&] {
        ++asked;
        return answer;
    });
    comm.receiveAskingForFile(); // the user cancels the dialog
    QCOMPARE(asked, 1);
    QVERIFY(!comm.receiving());
    QCOMPARE(wire.sent(), QByteArray());

    answer = path("chosen.DATX");
    comm.receiveAskingForFile();
    QCOMPARE(asked, 2);
    QVERIFY(comm.receiving());
    QCOMPARE(wire.sent(), QByteArray("C"));
    // 100 bytes go in one 128-byte block, so the file gets 128 - 100 = 28 bytes of 0x1A after
    // them.
    wire.receive(blocks(QByteArray(100, 'c'), {128}) + EndOfTransfer);
    // The receive has already ended when receive() returns, without the event loop running.
    QVERIFY(!comm.receiving());
    QCOMPARE(readAll(answer), QByteArray(100, 'c') + QByteArray(28, 0x1A));
}

QTEST_MAIN(TestTerminalControlReceive)
#include "tst_terminalcontrol_receive.moc"
