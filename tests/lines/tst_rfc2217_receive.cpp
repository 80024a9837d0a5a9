// How the network line takes in what a device server sends while its reader expects the rest of
// a block (the line may leave it in the system and take it in one go): however the server cuts
// it into segments, each byte arrives once and in order; a server that stops short is still
// heard, one that sends more is heard whole; what is held is taken at once when asked for, and a
// hang-up is told after what came before it.
#include "Rfc2217Line.h"
#include "ScriptedServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

const LineSettings Download = *LineSettings::parse(QStringLiteral("115200,n,8,1"));
const QByteArray DoComPort = QByteArray::fromHex("fffd2c"); // a telnet server taking RFC 2217
constexpr double LineSpeed = 11.52;                         // bytes a millisecond at 115200 8N1
constexpr char Ack = 0x06;

// An XMODEM receiver as the line sees one: after each delivery it tells how many bytes of the
// block are still to come.
struct BlockReader {
    Line& line;
    qsizetype blockSize;
    QByteArray got;

    BlockReader(Line& l, qsizetype size) : line(l), blockSize(size) {
        QObject::connect(&line, &Line::received, &line, [this](const QByteArray& bytes) {
            got += bytes;
            line.expect(std::max<qsizetype>(0, blockSize - got.size()));
        });
    }
};

// `size` bytes with a 0xFF at every `ffEvery`th (none for 0), the rest counting up.
QByteArray blockBytes(int size, int ffEvery) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = ffEvery > 0 && i % ffEvery == 0 ? '\xff' : char(i % 251);
    return b;
}

QByteArray telnetEscaped(QByteArray data) {
    return data.replace('\xff', QByteArray("\xff\xff", 2));
}

} // namespace

class TestRfc2217Receive : public QObject {
    Q_OBJECT
private slots:
    void blockArrivesWhole_data();
    void blockArrivesWhole();
    void heldBytesAreTakenWhenAskedFor();
    void hangUpWhileHeldIsToldAfterTheBytes();

private:
    // Opens the line on the server at 115200 baud and answers, as a receiver does before a
    // block: what follows is sent in answer to it.
    void openAndAnswer(Rfc2217Line& line, ScriptedServer& server);
    // Sends `wire` in pieces of the given sizes, taken in turn, each when its last byte is due
    // at the given rate, while the event loop runs.
    void sendPaced(ScriptedServer& server, const QByteArray& wire, const QList<int>& pieces,
                   double bytesPerMs);
};

void TestRfc2217Receive::openAndAnswer(Rfc2217Line& line, ScriptedServer& server) {
    OpenFailure failure;
    QVERIFY2(line.open(server.address(), Download, FlowControl::None, &failure),
             qPrintable(failure.message(QStringLiteral("COM1"), server.address())));
    line.write(QByteArray(1, Ack));
    QTRY_VERIFY(server.got().endsWith(Ack));
}

void TestRfc2217Receive::sendPaced(ScriptedServer& server, const QByteArray& wire,
                                   const QList<int>& pieces, double bytesPerMs) {
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    qsizetype next = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        const double due = double(clock.nsecsElapsed()) / 1e6 * bytesPerMs;
        while (sent < wire.size()) {
            const qsizetype size =
                std::min<qsizetype>(pieces[next % pieces.size()], wire.size() - sent);
            if (double(sent + size) > due)
                break;
            server.send(wire.mid(sent, size));
            sent += size;
            ++next;
        }
        if (sent == wire.size())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
}

void TestRfc2217Receive::blockArrivesWhole_data() {
    QTest::addColumn<int>("sent");      // data bytes the server sends
    QTest::addColumn<int>("blockSize"); // what the reader expects
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<double>("bytesPerMs");
    QTest::addColumn<int>("ffEvery");
    QTest::newRow("odd segments at line speed")
        << 1029 << 1029 << QList<int>{1, 7, 3, 13, 2, 29} << LineSpeed << 0;
    QTest::newRow("one segment, sooner than the line carries it")
        << 1029 << 1029 << QList<int>{1029} << 1e6 << 0;
    QTest::newRow("slower than the line: 64 bytes every 16 ms")
        << 1029 << 1029 << QList<int>{64} << 4.0 << 0;
    QTest::newRow("0xFF doubled on the wire, escapes cut between segments")
        << 1029 << 1029 << QList<int>{5, 11} << LineSpeed << 3;
    QTest::newRow("the server stops short") << 600 << 1029 << QList<int>{7} << LineSpeed << 0;
    QTest::newRow("the server sends more than expected")
        << 1069 << 1029 << QList<int>{17} << LineSpeed << 0;
}

void TestRfc2217Receive::blockArrivesWhole() {
    QFETCH(int, sent);
    QFETCH(int, blockSize);
    QFETCH(QList<int>, pieces);
    QFETCH(double, bytesPerMs);
    QFETCH(int, ffEvery);
    ScriptedServer server(DoComPort);
    Rfc2217Line line;
    BlockReader reader(line, blockSize);
    openAndAnswer(line, server);

    const QByteArray data = blockBytes(sent, ffEvery);
    sendPaced(server, telnetEscaped(data), pieces, bytesPerMs);
    QTRY_COMPARE(reader.got.size(), data.size());
    QVERIFY(reader.got == data);
    QVERIFY(line.isOpen());
}

// What has come while the line holds it is taken and delivered at once when asked for (as
// before a capture stops), however much more was expected.
void TestRfc2217Receive::heldBytesAreTakenWhenAskedFor() {
    ScriptedServer server(DoComPort);
    Rfc2217Line line;
    BlockReader reader(line, 1029);
    openAndAnswer(line, server);
    const QByteArray data = blockBytes(303, 0);
    server.send(data.left(3));
    QTRY_COMPARE(reader.got.size(), 3); // and the rest of the block is expected
    server.send(data.mid(3));
    QThread::msleep(20); // on its way through the system, with no event loop running
    line.readPending();
    QCOMPARE(reader.got.size(), data.size());
    QVERIFY(reader.got == data);
}

void TestRfc2217Receive::hangUpWhileHeldIsToldAfterTheBytes() {
    ScriptedServer server(DoComPort);
    Rfc2217Line line;
    BlockReader reader(line, 1029);
    QSignalSpy lost(&line, &Line::lost);
    QByteArray atLoss;
    connect(&line, &Line::lost, this, [&] { atLoss = reader.got; });
    openAndAnswer(line, server);
    const QByteArray data = blockBytes(103, 0);
    server.send(data.left(3));
    QTRY_COMPARE(reader.got.size(), 3);
    server.send(data.mid(3));
    server.hangUp();
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost[0][0].toString(), QStringLiteral("the device server closed the connection"));
    QVERIFY(atLoss == data);
    QVERIFY(!line.isOpen());
}

QTEST_MAIN(TestRfc2217Receive)
#include "tst_rfc2217_receive.moc"
