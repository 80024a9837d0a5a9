// The gate on a pipe: it tells of input while open, keeps quiet while shut however long the
// input waits, and tells again once opened; a shut gate still lets a hang-up through, so that
// a lost line is never missed.
#include "ReadGate.h"

#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

class TestReadGate : public QObject {
    Q_OBJECT
private slots:
    void shutGateWaitsOpenGateTells();
    void hangUpComesThroughAShutGate();
};

namespace {
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { QVERIFY(::pipe(fd) == 0); }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    void put(const char* text) { QVERIFY(::write(fd[1], text, strlen(text)) > 0); }
    QByteArray take() {
        char buf[64];
        const ssize_t n = ::read(fd[0], buf, sizeof buf);
        return n > 0 ? QByteArray(buf, n) : QByteArray();
    }
};
} // namespace

void TestReadGate::shutGateWaitsOpenGateTells() {
    Pipe pipe;
    ReadGate gate;
    QByteArray got;
    connect(&gate, &ReadGate::ready, this, [&] { got += pipe.take(); });
    gate.watch(pipe.fd[0]);
    pipe.put("one");
    QTRY_COMPARE(got, QByteArray("one"));

    gate.setOpen(false);
    QSignalSpy ready(&gate, &ReadGate::ready);
    pipe.put("two");
    QTest::qWait(100);
    QCOMPARE(ready.size(), 0);

    gate.setOpen(true);
    QTRY_COMPARE(got, QByteArray("onetwo"));

    // Watching stops, and starts again on the same descriptor.
    gate.watch(-1);
    pipe.put("three");
    QTest::qWait(50);
    QCOMPARE(got, QByteArray("onetwo"));
    gate.watch(pipe.fd[0]);
    QTRY_COMPARE(got, QByteArray("onetwothree"));
}

void TestReadGate::hangUpComesThroughAShutGate() {
    Pipe pipe;
    ReadGate gate;
    bool told = false;
    connect(&gate, &ReadGate::ready, this, [&] {
        told = true;
        gate.watch(-1); // as the line does once it finds the device gone
    });
    gate.watch(pipe.fd[0]);
    gate.setOpen(false);
    ::close(std::exchange(pipe.fd[1], -1));
    QTRY_VERIFY(told);
}

QTEST_GUILESS_MAIN(TestReadGate)
#include "tst_readgate.moc"
