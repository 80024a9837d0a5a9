/*
 * Checks TtyDrivers against text laid out like /proc/tty/drivers. parse turns each driver line
 * into a range: a major number, plus a first and last minor. isTty asks whether a device number
 * falls in any listed range. The isTty rows use a fixed list of two ranges, so the result does not
 * depend on the machine running the test.
 */
#include "TtyDrivers.h"

#include <QTest>

using Range = TtyDrivers::Range;

// Which device numbers the system's tty drivers list, from the text of /proc/tty/drivers.
class TestTtyDrivers : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<Range>>("ranges");
        // A lone minor such as 0 becomes the range 0 to 0, and 64-111 keeps both ends; the major
        // is the number before the minors.
        QTest::newRow("a Linux machine")
            << QByteArray("/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
                          "serial               /dev/ttyS       4 64-111 serial\n"
                          "usbserial            /dev/ttyUSB   188 0-511 serial\n"
                          "pty_slave            /dev/pts      136 0-1048575 pty:slave\n")
            << QList<Range>{{5, 0, 0}, {4, 64, 111}, {188, 0, 511}, {136, 0, 1048575}};
        // Each line here is dropped: blank, fewer than four fields, a major that is no number, an
        // end below its start, three numbers, or a bare dash.
        QTest::newRow("lines that are no driver")
            << QByteArray("\n  \nshort /dev/x 4\nbad /dev/y x 1\nbackwards /dev/z 4 9-3 serial\n"
                          "three /dev/w 4 1-2-3 serial\nempty /dev/v 4 - serial\n")
            << QList<Range>{};
    }
    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(QList<Range>, ranges);
        QCOMPARE(TtyDrivers::parse(text), ranges);
    }

    void isTty_data() {
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<bool>("tty");
        QTest::newRow("first serial port") << 4u << 64u << true;
        QTest::newRow("last serial port") << 4u << 111u << true;
        // 112 is one past 111, so both ends of a range are inclusive.
        QTest::newRow("past the serial ports") << 4u << 112u << false;
        QTest::newRow("a pseudo-terminal") << 136u << 7u << true;
        QTest::newRow("/dev/null") << 1u << 3u << false;
    }
    void isTty() {
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(bool, tty);
        const QList<Range> drivers{{4, 64, 111}, {136, 0, 1048575}};
        QCOMPARE(TtyDrivers::isTty(drivers, major, minor), tty);
    }
};

QTEST_GUILESS_MAIN(TestTtyDrivers)
#include "tst_tty_drivers.moc"
