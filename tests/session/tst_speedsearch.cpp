#include "MemoryWire.h"
#include "SpeedSearch.h"
#include "TerminalEngine.h"

#include <QTest>

using Outcome = SpeedSearch::Outcome;
Q_DECLARE_METATYPE(SpeedSearch::Outcome)

namespace {

// An instrument on the far end of an in-memory line: to each carriage return it answers at the
// speed the line has then. At its own speed it answers `answer`; at the speeds in `silentAt`
// nothing; at any other the garbage a receiver at the wrong speed makes of it.
struct Instrument : QObject {
    MemoryWire& wire;
    int speed = 0;
    QByteArray answer;
    QList<int> silentAt;
    int unplugAt = 0;   // at this speed the device goes away instead
    QList<int> heardAt; // the line's speed at each carriage return

    Instrument(MemoryWire& w, int s, QByteArray a, QList<int> silent, int unplug)
        : wire(w), speed(s), answer(std::move(a)), silentAt(std::move(silent)), unplugAt(unplug) {
        connect(&wire, &MemoryWire::written, this, [this](const QByteArray& bytes) {
            for (char c : bytes) {
                if (c != '\r')
                    continue;
                const int at = wire.settings().speed;
                heardAt << at;
                if (at == unplugAt)
                    wire.loseDevice(QStringLiteral("the device was unplugged or switched off"));
                else if (at == speed)
                    wire.receiveLater(20, answer);
                else if (!silentAt.contains(at))
                    wire.receiveLater(20, "\xe6\x80\x98\x80\x98\x66\x98\x18\x66\x66\xf8\x18\xf8");
            }
        });
    }
};

} // namespace

// The search for the instrument's console speed, on an in-memory line: which speeds it tries,
// with what, and what it takes.
class TestSpeedSearch : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void failures();
};

void TestSpeedSearch::search_data() {
    QTest::addColumn<int>("speed"); // the instrument's
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<int>>("silentAt");
    QTest::addColumn<int>("unplugAt");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QList<int>>("tried"); // one carriage return at each, in this order
    const QByteArray prompt("\r\nZORV> ");
    const QList<int> all{9600, 19200, 38400, 57600, 115200};
    QTest::newRow("at 9600") << 9600 << prompt << QList<int>{} << 0 << Outcome::Found
                             << QList<int>{9600};
    QTest::newRow("at 19200") << 19200 << prompt << QList<int>{} << 0 << Outcome::Found
                              << QList<int>{9600, 19200};
    QTest::newRow("at 115200") << 115200 << prompt << QList<int>{} << 0 << Outcome::Found << all;
    QTest::newRow("silent below it, at 57600")
        << 57600 << prompt << QList<int>{9600, 19200, 38400} << 0 << Outcome::Found
        << QList<int>{9600, 19200, 38400, 57600};
    QTest::newRow("no prompt, a new line only") << 38400 << QByteArray("\r\n") << QList<int>{} << 0
                                                << Outcome::Found << QList<int>{9600, 19200, 38400};
    QTest::newRow("a lone byte that looks like text is no answer")
        << 19200 << QByteArray(">") << QList<int>{} << 0 << Outcome::Garbled << all;
    QTest::newRow("at 4800: garbage at every speed")
        << 4800 << prompt << QList<int>{} << 0 << Outcome::Garbled << all;
    QTest::newRow("nobody") << 4800 << prompt << all << 0 << Outcome::Silent << all;
    QTest::newRow("unplugged on the way")
        << 57600 << prompt << QList<int>{} << 19200 << Outcome::Stopped << QList<int>{9600, 19200};
}

void TestSpeedSearch::search() {
    QFETCH(int, speed);
    QFETCH(QByteArray, answer);
    QFETCH(QList<int>, silentAt);
    QFETCH(int, unplugAt);
    QFETCH(Outcome, outcome);
    QFETCH(QList<int>, tried);
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    terminal.open(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    Instrument instrument(wire, speed, answer, silentAt, unplugAt);
    SpeedSearch search(terminal, SpeedSearch::Waits{1000, 100, 3000});

    QCOMPARE(search.run(*LineSettings::parse(QStringLiteral("9600,n,8,1"))), outcome);
    QCOMPARE(instrument.heardAt, tried);
    QCOMPARE(wire.sent(), QByteArray(tried.size(), '\r')); // nothing else went out
    if (outcome == Outcome::Found) {
        QCOMPARE(search.found()->speed, speed);
        QCOMPARE(terminal.lineSettings().toString(), QStringLiteral("%1,n,8,1").arg(speed));
        QCOMPARE(wire.settings(), *search.found());
    } else {
        QVERIFY(!search.found());
    }
}

// What a job says when nothing was found.
void TestSpeedSearch::failures() {
    MemoryWire wire;
    TerminalEngine terminal(wire.factory());
    SpeedSearch search(terminal);
    const QString where = QStringLiteral("/dev/ttyUSB0 (COM1)");
    QCOMPARE(search.failure(Outcome::Silent, where),
             QStringLiteral("No answer from the instrument on /dev/ttyUSB0 (COM1) at 9600, "
                            "19200, 38400, 57600 or 115200 baud."));
    QCOMPARE(search.failure(Outcome::Garbled, where),
             QStringLiteral("The instrument on /dev/ttyUSB0 (COM1) answered at none of 9600, "
                            "19200, 38400, 57600 or 115200 baud in clean text: check its parity, "
                            "data and stop bits, or give its settings with --line."));
    QCOMPARE(search.failure(Outcome::Stopped, where), QString()); // whoever stopped it says why
}

QTEST_GUILESS_MAIN(TestSpeedSearch)
#include "tst_speedsearch.moc"
