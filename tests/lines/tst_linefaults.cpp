/*
 * Checks that LineFaults turns two readings of the fault counters into events, one kind per
 * counter that rose. It also turns two readings of the modem status bits into events, one per bit
 * that changed in either direction. Both lists come out in a fixed order, whatever the input
 * order.
 */
#include "Line.h"
#include "LineFaults.h"

#include <QTest>

using Events = QList<LineEvent>;
using Counts = LineFaults::Counts;

// Registers Counts with Qt's metatype system so it can be used as a QTest column and fetched with
// QFETCH.
Q_DECLARE_METATYPE(LineFaults::Counts)

// The system's fault counters and modem status lines, read twice, as line events.
class TestLineFaults : public QObject {
    Q_OBJECT
private slots:
    void faults_data();
    void faults();
    void signalChanges_data();
    void signalChanges();
};

void TestLineFaults::faults_data() {
    QTest::addColumn<Counts>("before");
    QTest::addColumn<Counts>("after");
    QTest::addColumn<Events>("events");
    // The one-field rows show the order of the Counts fields: framing, overrun, parity, break,
    // buffer overrun.
    const Counts some{3, 1, 4, 1, 5};
    // Equal readings give no events, whatever the counts are.
    QTest::newRow("nothing changed") << some << some << Events{};
    QTest::newRow("framing") << Counts{} << Counts{1, 0, 0, 0, 0}
                             << Events{LineEvent::FramingError};
    QTest::newRow("overrun") << Counts{} << Counts{0, 2, 0, 0, 0}
                             << Events{LineEvent::OverrunError};
    QTest::newRow("parity") << Counts{} << Counts{0, 0, 1, 0, 0} << Events{LineEvent::ParityError};
    QTest::newRow("break") << Counts{} << Counts{0, 0, 0, 1, 0} << Events{LineEvent::Break};
    QTest::newRow("buffer overrun")
        << Counts{} << Counts{0, 0, 0, 0, 7} << Events{LineEvent::ReceiveOverflow};
    // However far a count moved, one event; several counts, in a fixed order.
    QTest::newRow("all at once, in order")
        << some << Counts{4, 9, 5, 2, 6}
        << Events{LineEvent::FramingError, LineEvent::OverrunError, LineEvent::ParityError,
                  LineEvent::Break, LineEvent::ReceiveOverflow};
}

void TestLineFaults::faults() {
    QFETCH(Counts, before);
    QFETCH(Counts, after);
    QTEST(LineFaults::faultEvents(before, after), "events");
}

// Both directions count, so RI falling still gives Ring, and DSR falling gives a DSR change.
void TestLineFaults::signalChanges_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<Events>("events");
    QTest::newRow("steady") << int(Line::Cts | Line::Dsr) << int(Line::Cts | Line::Dsr) << Events{};
    QTest::newRow("CTS up") << 0 << int(Line::Cts) << Events{LineEvent::CtsChange};
    QTest::newRow("DSR down") << int(Line::Dsr) << 0 << Events{LineEvent::DsrChange};
    QTest::newRow("CD") << 0 << int(Line::Cd) << Events{LineEvent::CdChange};
    QTest::newRow("RI") << int(Line::Ri) << 0 << Events{LineEvent::Ring};
    // CTS and CD fall while DSR and RI rise, yet the events come out as CTS, DSR, CD, RI.
    QTest::newRow("all four, in order")
        << int(Line::Cts | Line::Cd) << int(Line::Dsr | Line::Ri)
        << Events{LineEvent::CtsChange, LineEvent::DsrChange, LineEvent::CdChange, LineEvent::Ring};
}

void TestLineFaults::signalChanges() {
    QFETCH(int, before);
    QFETCH(int, after);
    QTEST(LineFaults::signalEvents(before, after), "events");
}

QTEST_APPLESS_MAIN(TestLineFaults)
#include "tst_linefaults.moc"
