/*
 * Checks DeploymentText, which formats deployment values for the dialog's boxes, reads box text
 * back into optional values, and builds the lines that configure the instrument. Box and line
 * texts are built in the data functions, so boxes and configurationLines only compare strings.
 * Readers are compared through value_or with an invalid QDate or QTime, or through has_value for
 * the serial. boxesReadBack checks that the two directions agree.
 */
#include "DeploymentText.h"

#include <QTest>

// The deployment dialog's boxes, read and shown, and the lines that configure the instrument.
class TestDeploymentText : public QObject {
    Q_OBJECT
private slots:
    void boxes_data();
    void boxes();
    void boxesReadBack();
    void configurationLines_data();
    void configurationLines();
    void readDate_data();
    void readDate();
    void readTime_data();
    void readTime();
    void readSerial_data();
    void readSerial();
};

void TestDeploymentText::boxes_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    using T = DeploymentText;
    // A date shows as month/day/two-digit year, and an invalid date or time shows as an empty box.
    QTest::newRow("date") << T::dateBox(QDate(2025, 3, 7)) << "03/07/25";
    QTest::newRow("date, last of a year") << T::dateBox(QDate(2009, 12, 31)) << "12/31/09";
    QTest::newRow("unset date") << T::dateBox(QDate()) << "";
    // The start time box sets the seconds to 00, so 14:30:45 shows as 14:30:00; the interval box
    // keeps its seconds.
    QTest::newRow("start time without its seconds")
        << T::startTimeBox(QTime(14, 30, 45)) << "14:30:00";
    QTest::newRow("start time, one-digit hour") << T::startTimeBox(QTime(9, 5, 0)) << "09:05:00";
    QTest::newRow("unset start time") << T::startTimeBox(QTime()) << "";
    QTest::newRow("interval") << T::intervalBox(QTime(0, 10, 0)) << "00:10:00";
    QTest::newRow("interval with seconds") << T::intervalBox(QTime(1, 2, 3)) << "01:02:03";
    QTest::newRow("serial") << T::serialBox(987) << "987";
    QTest::newRow("negative serial") << T::serialBox(-5) << "-5";
    QTest::newRow("serial 0") << T::serialBox(0) << "0";
}

void TestDeploymentText::boxes() {
    QFETCH(QString, shown);
    QTEST(shown, "expected");
}

// What the boxes show reads back to the same values.
void TestDeploymentText::boxesReadBack() {
    QCOMPARE(DeploymentText::readDate(DeploymentText::dateBox(QDate(2031, 1, 2))),
             QDate(2031, 1, 2));
    QCOMPARE(DeploymentText::readTime(DeploymentText::intervalBox(QTime(23, 59, 59))),
             QTime(23, 59, 59));
    // Writing -2147483647 - 1 keeps the smallest int an int expression, since 2147483648 alone
    // does not fit one; the serial box must read back even at that end of the range.
    QCOMPARE(DeploymentText::readSerial(DeploymentText::serialBox(-2147483647 - 1)),
             -2147483647 - 1);
}

void TestDeploymentText::configurationLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    using T = DeploymentText;
    // Each line puts two-digit fields separated by blanks after "= ", ends in a carriage return,
    // and, unlike the start time box, keeps the seconds; the serial goes as a plain signed number.
    QTest::newRow("start date") << T::startDateLine(QDate(2025, 3, 7)) << "SD= 03 07 25\r";
    QTest::newRow("start time") << T::startTimeLine(QTime(14, 30, 45)) << "ST= 14 30 45\r";
    QTest::newRow("interval") << T::intervalLine(QTime(0, 10, 0)) << "LOGINT= 00 10 00\r";
    QTest::newRow("serial") << T::serialLine(987) << "NEPH.SN= 987\r";
    QTest::newRow("negative serial") << T::serialLine(-3) << "NEPH.SN= -3\r";
}

void TestDeploymentText::configurationLines() {
    QFETCH(QString, line);
    QTEST(line, "expected");
}

void TestDeploymentText::readDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("as shown") << "03/07/25" << QDate(2025, 3, 7);
    // A two-digit year is read as 20yy, so 99 is 2099, not 1999; one-digit months and days and
    // four-digit years are read too.
    QTest::newRow("two-digit year 99 is 2099") << "12/31/99" << QDate(2099, 12, 31);
    QTest::newRow("two-digit year 00") << "01/01/00" << QDate(2000, 1, 1);
    QTest::newRow("four-digit year") << "3/7/2025" << QDate(2025, 3, 7);
    QTest::newRow("dashes") << "03-07-25" << QDate(2025, 3, 7);
    QTest::newRow("dots") << "03.07.25" << QDate(2025, 3, 7);
    QTest::newRow("blanks around") << "  03/07/25 " << QDate(2025, 3, 7);
    QTest::newRow("leap day") << "02/29/28" << QDate(2028, 2, 29);
    QTest::newRow("no leap day") << "02/29/25" << QDate();
    QTest::newRow("month 13") << "13/01/25" << QDate();
    QTest::newRow("day 32") << "01/32/25" << QDate();
    // The same separator, a slash, dash or dot, must be used both times; a date that does not
    // exist, such as 29 February 2025, reads as none.
    QTest::newRow("mixed separators") << "03/07-25" << QDate();
    QTest::newRow("three-digit year") << "03/07/202" << QDate();
    QTest::newRow("two fields") << "03/07" << QDate();
    QTest::newRow("words") << "tomorrow" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestDeploymentText::readDate() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(DeploymentText::readDate(text).value_or(QDate()), date);
}

void TestDeploymentText::readTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("as shown") << "14:30:00" << QTime(14, 30, 0);
    QTest::newRow("with seconds") << "14:30:45" << QTime(14, 30, 45);
    QTest::newRow("five seconds") << "00:00:05" << QTime(0, 0, 5);
    QTest::newRow("without seconds") << "9:05" << QTime(9, 5, 0);
    // An AM or PM mark, in either case and also as a lone p, works as on a 12-hour clock: 12 AM is
    // 0, 12 PM stays 12, 2 PM is 14, and 13 PM is refused.
    QTest::newRow("PM") << "2:30 PM" << QTime(14, 30, 0);
    QTest::newRow("12 AM is midnight") << "12:00:00 am" << QTime(0, 0, 0);
    QTest::newRow("12 PM is noon") << "12:15 p" << QTime(12, 15, 0);
    QTest::newRow("last second") << "23:59:59" << QTime(23, 59, 59);
    QTest::newRow("hour 24") << "24:00:00" << QTime();
    QTest::newRow("minute 60") << "10:60:00" << QTime();
    QTest::newRow("13 PM") << "13:00 PM" << QTime();
    QTest::newRow("hours only") << "14" << QTime();
    // The blank-separated form the instrument uses is not read: hours and minutes need a colon,
    // with seconds optional.
    QTest::newRow("instrument form") << "14 30 00" << QTime();
    QTest::newRow("letters") << "ab:cd" << QTime();
    QTest::newRow("empty") << "" << QTime();
}

void TestDeploymentText::readTime() {
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(DeploymentText::readTime(text).value_or(QTime()), time);
}

void TestDeploymentText::readSerial_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("serial");
    QTest::newRow("plain") << "987" << true << 987;
    QTest::newRow("blanks") << " 987 " << true << 987;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("plus") << "+12" << true << 12;
    // Fractions are rounded half to even, so 12.5 gives 12, 13.5 gives 14 and .7 gives 1.
    QTest::newRow("half to even, down") << "12.5" << true << 12;
    QTest::newRow("half to even, up") << "13.5" << true << 14;
    QTest::newRow("fraction only") << ".7" << true << 1;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // A value past the int range, trailing letters, a thousands separator, empty text or inf all
    // give none.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("trailing letters") << "987x" << false << 0;
    QTest::newRow("thousands separator") << "1,000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("infinity") << "inf" << false << 0;
}

void TestDeploymentText::readSerial() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, serial);
    const auto read = DeploymentText::readSerial(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, serial);
}

QTEST_GUILESS_MAIN(TestDeploymentText)
#include "tst_deploymenttext.moc"
