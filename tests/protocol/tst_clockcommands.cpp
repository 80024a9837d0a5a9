/*
 * Checks the text of the two commands that set the instrument's clock. The date goes out as month,
 * day and four-digit year, and the time as hours, minutes and seconds. Every field is two digits
 * except the year, blanks separate them, and each command ends in a carriage return.
 */
#include "ClockCommands.h"

#include <QTest>

// The commands that set the instrument's clock from the PC's.
class TestClockCommands : public QObject {
    Q_OBJECT
private slots:
    void setDate_data();
    void setDate();
    void setTime_data();
    void setTime();
};

void TestClockCommands::setDate_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("command");
    QTest::newRow("one-digit month and day") << QDate(2025, 3, 7) << "DATE= 03 07 2025\r";
    QTest::newRow("last day of a year") << QDate(2025, 12, 31) << "DATE= 12 31 2025\r";
    QTest::newRow("leap day") << QDate(2028, 2, 29) << "DATE= 02 29 2028\r";
}

void TestClockCommands::setDate() {
    QFETCH(QDate, today);
    QTEST(ClockCommands::setDate(today), "command");
}

void TestClockCommands::setTime_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("command");
    const QDate day(2025, 3, 7);
    // The time sent is one second past the given time with its milliseconds cut off, not rounded:
    // 14:30:00.600 gives 14:30:01, and 23:59:59.500 wraps to 00:00:00.
    QTest::newRow("whole second: one ahead")
        << QDateTime(day, QTime(14, 30, 0)) << "TIME= 14 30 01\r";
    QTest::newRow("milliseconds dropped, not rounded")
        << QDateTime(day, QTime(14, 30, 0, 600)) << "TIME= 14 30 01\r";
    QTest::newRow("last millisecond of a second")
        << QDateTime(day, QTime(9, 5, 58, 999)) << "TIME= 09 05 59\r";
    QTest::newRow("minute turns") << QDateTime(day, QTime(9, 59, 59, 1)) << "TIME= 10 00 00\r";
    QTest::newRow("last second of the day is midnight")
        << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 500)) << "TIME= 00 00 00\r";
}

void TestClockCommands::setTime() {
    QFETCH(QDateTime, now);
    QTEST(ClockCommands::setTime(now), "command");
}

QTEST_APPLESS_MAIN(TestClockCommands)
#include "tst_clockcommands.moc"
