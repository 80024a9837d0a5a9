// How the real line takes in what arrives, on a pseudo-terminal whose master side the test
// holds: bytes paced as a UART's receive FIFO or a USB adapter hands them over, a sender that
// stops in the middle of a block, and a handler with an event loop of its own.

#include "SenderPty.h"
#include "TerminalEngine.h"
#include "TestFiles.h"
#include "XmodemBlocks.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <poll.h>
#include <unistd.h>

using namespace xmodem_test;

class TestSerialLineReceive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void handlerWithItsOwnLoopSeesNewText();
    void pacedBlocksArriveWhole_data();
    void pacedBlocksArriveWhole();
    void stallInABlockIsAnsweredAfterTheCharacterTimeout();
    void textAfterTheEndOutlivesAHandlersOwnLoop();

private:
    void writeMaster(const QByteArray& bytes);
    void writePaced(const QByteArray& bytes, int piece, double bytesPerMs);
    QByteArray readMaster(int count, int timeoutMs = 2000);
    // Opens the control on the pseudo-terminal at 115200 baud and starts a receive.
    void startReceive(TerminalEngine& terminal, const QString& target);
    bool waitInOwnLoop(TerminalEngine& terminal, const QByteArray& text);

    QTemporaryDir m_config;
    QTemporaryDir m_dir;
    std::unique_ptr<SenderPty> m_pty;
};

void TestSerialLineReceive::initTestCase() {
    QVERIFY(m_config.isValid() && m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestSerialLineReceive::init() {
    m_pty = std::make_unique<SenderPty>();
    QString error;
    QVERIFY2(m_pty->open(&error), qPrintable(error));
}

void TestSerialLineReceive::cleanup() {
    m_pty.reset();
}

void TestSerialLineReceive::writeMaster(const QByteArray& bytes) {
    QCOMPARE(::write(m_pty->masterFd(), bytes.constData(), size_t(bytes.size())),
             ssize_t(bytes.size()));
}

// Writes `bytes` in pieces, each when its last byte is due at the given rate, while the event
// loop runs.
void TestSerialLineReceive::writePaced(const QByteArray& bytes, int piece, double bytesPerMs) {
    QElapsedTimer clock;
    clock.start();
    qsizetype written = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        const double due = double(clock.nsecsElapsed()) / 1e6 * bytesPerMs;
        while (written < bytes.size() && double(std::min(written + piece, bytes.size())) <= due) {
            const QByteArray part = bytes.mid(written, piece);
            writeMaster(part);
            written += part.size();
        }
        if (written == bytes.size())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
}

// Reads from the master while the event loop keeps running (the control answers from it).
QByteArray TestSerialLineReceive::readMaster(int count, int timeoutMs) {
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        pollfd p{m_pty->masterFd(), POLLIN, 0};
        if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(m_pty->masterFd(), buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        QCoreApplication::processEvents();
    }
    return got;
}

void TestSerialLineReceive::startReceive(TerminalEngine& terminal, const QString& target) {
    terminal.switchLineSettings(QStringLiteral("115200,n,8,1"));
    terminal.watchPrompts({"Setting to 9600 baud"});
    terminal.open(QStringLiteral("COM1"), m_pty->slavePath());
    terminal.receiveInto(target);
    QCOMPARE(readMaster(1), QByteArray("C"));
}

// As a message box would: writes `text` to the line, and runs an event loop of its own until
// the text is on the screen (or three seconds have passed). Whether it was.
bool TestSerialLineReceive::waitInOwnLoop(TerminalEngine& terminal, const QByteArray& text) {
    writeMaster(text);
    const QString shown = QString::fromLatin1(text);
    QEventLoop loop;
    QTimer look;
    connect(&look, &QTimer::timeout, &loop, [&] {
        if (terminal.screenText().contains(shown))
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    return terminal.screenText().contains(shown);
}

// A handler that opens a message box runs inside the delivery of the text that called it; the
// box's event loop must still see what arrives meanwhile.
void TestSerialLineReceive::handlerWithItsOwnLoopSeesNewText() {
    TerminalEngine terminal;
    terminal.watchPrompts({"ALERT"});
    terminal.open(QStringLiteral("COM1"), m_pty->slavePath());
    bool seenInside = false;
    QSignalSpy prompts(&terminal, &TerminalEngine::promptFound);
    connect(&terminal, &TerminalEngine::promptFound, this,
            [&] { seenInside = waitInOwnLoop(terminal, "after\r\n"); });
    writeMaster("ALERT\r\n");
    QTRY_COMPARE(prompts.size(), 1);
    QTRY_VERIFY(seenInside);
}

void TestSerialLineReceive::pacedBlocksArriveWhole_data() {
    QTest::addColumn<int>("piece");
    QTest::addColumn<double>("bytesPerMs");
    constexpr double Line = 11.52; // 115200 baud, ten bits a byte
    QTest::newRow("UART FIFO: 14 bytes at a time at line speed") << 14 << Line;
    QTest::newRow("byte by byte at line speed") << 1 << Line;
    QTest::newRow("USB packets: 64 bytes every 16 ms") << 64 << 4.0;
    QTest::newRow("slower than the line: 100 bytes every 30 ms") << 100 << 3.33;
}

// The line may leave the bytes of a block in the system and take them in one go; however they
// come, each block arrives whole and is answered, and what follows the end reaches the screen
// and the prompt watcher.
void TestSerialLineReceive::pacedBlocksArriveWhole() {
    QFETCH(int, piece);
    QFETCH(double, bytesPerMs);
    const QString target = m_dir.filePath(QStringLiteral("paced.DATX"));
    TerminalEngine terminal;
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
    QSignalSpy prompts(&terminal, &TerminalEngine::promptFound);
    startReceive(terminal, target);

    const QByteArray data = source(2000);
    for (int number : {1, 2}) {
        writePaced(block(number, data.mid(1024 * (number - 1), 1024)), piece, bytesPerMs);
        QCOMPARE(readMaster(1), QByteArray(1, ACK));
    }
    writeMaster(QByteArray(1, EOT));
    QCOMPARE(readMaster(1), QByteArray(1, NAK));
    writeMaster(EOT + QByteArray("\r\nSetting to 9600 baud\r\n"));
    QCOMPARE(readMaster(1), QByteArray(1, ACK));
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    QCOMPARE(test_files::readAll(target), padded(data, 2048));
    QTRY_COMPARE(prompts.size(), 1);
    QVERIFY2(terminal.screenText().endsWith(QStringLiteral("Setting to 9600 baud\r\n")),
             qPrintable(terminal.screenText()));
}

void TestSerialLineReceive::stallInABlockIsAnsweredAfterTheCharacterTimeout() {
    const QString target = m_dir.filePath(QStringLiteral("stalled.DATX"));
    TerminalEngine terminal;
    QSignalSpy finished(&terminal, &TerminalEngine::receiveFinished);
    startReceive(terminal, target);

    const QByteArray first = block(1, source(1024));
    writePaced(first.left(500), 14, 11.52); // and the sender stops in the middle
    QElapsedTimer stalled;
    stalled.start();
    QCOMPARE(readMaster(1, 5000), QByteArray(1, NAK));
    // A second without a byte, as the receiver counts it: in whole milliseconds.
    QVERIFY2(stalled.elapsed() >= 990, qPrintable(QString::number(stalled.elapsed())));

    writePaced(first, 14, 11.52); // the block again, whole
    QCOMPARE(readMaster(1), QByteArray(1, ACK));
    writeMaster(QByteArray(1, EOT));
    QCOMPARE(readMaster(1), QByteArray(1, NAK));
    writeMaster(QByteArray(1, EOT));
    QCOMPARE(readMaster(1), QByteArray(1, ACK));
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    QCOMPARE(test_files::readAll(target), source(1024));
}

// The end of a transfer and the text behind it come in one read; the end's handler runs its own
// loop, in which more text is read. What followed the end must still reach the screen whole.
void TestSerialLineReceive::textAfterTheEndOutlivesAHandlersOwnLoop() {
    const QString target = m_dir.filePath(QStringLiteral("short.DATX"));
    TerminalEngine terminal;
    QSignalSpy prompts(&terminal, &TerminalEngine::promptFound);
    bool seenInside = false;
    connect(&terminal, &TerminalEngine::receiveFinished, this,
            [&] { seenInside = waitInOwnLoop(terminal, "meanwhile\r\n"); });
    startReceive(terminal, target);
    writeMaster(block(1, source(100), 128));
    QCOMPARE(readMaster(1), QByteArray(1, ACK));
    writeMaster(QByteArray(1, EOT));
    QCOMPARE(readMaster(1), QByteArray(1, NAK));
    writeMaster(EOT + QByteArray("\r\nSetting to 9600 baud\r\n"));
    QTRY_VERIFY(seenInside);
    QTRY_COMPARE(prompts.size(), 1);
    QVERIFY2(terminal.screenText().contains(QStringLiteral("\r\nSetting to 9600 baud\r\n")),
             qPrintable(terminal.screenText()));
}

QTEST_MAIN(TestSerialLineReceive)
#include "tst_serialline_receive.moc"
