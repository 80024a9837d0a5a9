/*
 * Checks the helpers behind the deployment and port properties dialogs. SerialNumberReader pulls a
 * serial number out of the instrument's reply. DeploymentText formats and reads the deployment
 * boxes and configuration lines, and PropertyChoices maps a settings string onto positions in its
 * speed, parity, data bits, stop bits and port lists, and builds such a string back. For those
 * lists, a position below 0 means nothing is selected and is compared as an empty string.
 */
#include "DeploymentText.h"
#include "PropertyChoices.h"
#include "SerialNumberReader.h"

#include <QTest>

// The readers and texts of the deployment and port properties dialogs.
class TestDialogText : public QObject {
    Q_OBJECT
private slots:
    void serialNumber_data();
    void serialNumber();
    void boxes();
    void configurationLines();
    void readDate_data();
    void readDate();
    void readTime_data();
    void readTime();
    void readSerial_data();
    void readSerial();
    void presets_data();
    void presets();
    void portIndex_data();
    void portIndex();
    void settingsString();
};

void TestDialogText::serialNumber_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("serial");
    // The reader looks for the first NEPH.SN in the reply and reads a number from the characters
    // after it; blanks, the line end and the prompt after the number do not matter.
    QTest::newRow("blank, 987, two blanks") << "NEPH.SN 987  \r\n>" << 987;
    // The number is rounded half to even, as in the deployment dialog's serial box.
    QTest::newRow("half goes down to even") << "NEPH.SN12.5\r\n" << 12;
    QTest::newRow("half goes up to even") << "NEPH.SN13.5\r\n" << 14;
    // A line feed right after the tag is passed over, but a carriage return there makes the result
    // 0.
    QTest::newRow("carriage return first") << "NEPH.SN\r\n987\r\n" << 0;
    QTest::newRow("line feed skipped") << "NEPH.SN\n987\r\n" << 987;
    // Six characters after the tag are read, the blank among them: " 1234567" leaves " 12345", so
    // 12345, and in the first row " 987  " fits exactly.
    QTest::newRow("only six characters read") << "NEPH.SN 1234567" << 12345;
    QTest::newRow("first occurrence in the reply") << "NEPH.SN 41\r\nNEPH.SN 42" << 41;
    QTest::newRow("echo then number on one line") << "\r\nNEPH.SN 2207\r\n" << 2207;
    // Without the tag, characters 7 to 12 counting from 1 are read instead, or as many of them as
    // exist; a reply shorter than 7 characters gives 0.
    QTest::newRow("no tag: positions 7 to 12") << "ABCDEF123456XYZ" << 123456;
    QTest::newRow("no tag, short") << "ABCDEF12" << 12;
    QTest::newRow("no tag, shorter than 7") << "ABC" << 0;
    QTest::newRow("empty reply") << "" << 0;
    // The tag with nothing after it, text that is no number, a value beyond 32 bits, or a
    // lowercase tag all give 0.
    QTest::newRow("tag at the very end") << "xxNEPH.SN" << 0;
    QTest::newRow("letters") << "NEPH.SN ERROR" << 0;
    QTest::newRow("negative") << "NEPH.SN -17 \r" << -17;
    // A sign and an exponent are read, so 1.5E2 gives 150 and -17 stays negative.
    QTest::newRow("exponent") << "NEPH.SN1.5E2\r" << 150;
    QTest::newRow("beyond 32 bits gives 0") << "NEPH.SN9E99\r" << 0;
    QTest::newRow("case matters") << "neph.sn 55 \r" << 0;
}

void TestDialogText::serialNumber() {
    QFETCH(QString, reply);
    QFETCH(int, serial);
    QCOMPARE(SerialNumberReader::fromReply(reply), serial);
}

// The same expectations as the data rows of the deployment text checks, made in one function: the
// first failing comparison returns from it, so the checks after it are not run.
void TestDialogText::boxes() {
    QCOMPARE(DeploymentText::dateBox(QDate(2025, 3, 7)), QStringLiteral("03/07/25"));
    QCOMPARE(DeploymentText::dateBox(QDate(2009, 12, 31)), QStringLiteral("12/31/09"));
    QCOMPARE(DeploymentText::startTimeBox(QTime(14, 30, 45)), QStringLiteral("14:30:00"));
    QCOMPARE(DeploymentText::startTimeBox(QTime(9, 5, 0)), QStringLiteral("09:05:00"));
    QCOMPARE(DeploymentText::intervalBox(QTime(0, 10, 0)), QStringLiteral("00:10:00"));
    QCOMPARE(DeploymentText::intervalBox(QTime(1, 2, 3)), QStringLiteral("01:02:03"));
    QCOMPARE(DeploymentText::serialBox(987), QStringLiteral("987"));
    QCOMPARE(DeploymentText::serialBox(-5), QStringLiteral("-5"));
    QCOMPARE(DeploymentText::serialBox(0), QStringLiteral("0"));
    QCOMPARE(DeploymentText::dateBox(QDate()), QString());
    QCOMPARE(DeploymentText::startTimeBox(QTime()), QString());
    // What the boxes show reads back to the same values.
    QCOMPARE(DeploymentText::readDate(DeploymentText::dateBox(QDate(2031, 1, 2))),
             QDate(2031, 1, 2));
    QCOMPARE(DeploymentText::readTime(DeploymentText::intervalBox(QTime(23, 59, 59))),
             QTime(23, 59, 59));
    // The smallest int is written as -2147483647 - 1 so the expression stays an int; the serial
    // box and its reader must agree even there.
    QCOMPARE(DeploymentText::readSerial(DeploymentText::serialBox(-2147483647 - 1)),
             -2147483647 - 1);
}

void TestDialogText::configurationLines() {
    // Configuration lines keep the seconds that the start time box drops, and put two-digit fields
    // with blanks after "= ", ending in a carriage return.
    QCOMPARE(DeploymentText::startDateLine(QDate(2025, 3, 7)), QStringLiteral("SD= 03 07 25\r"));
    QCOMPARE(DeploymentText::startTimeLine(QTime(14, 30, 45)), QStringLiteral("ST= 14 30 45\r"));
    QCOMPARE(DeploymentText::intervalLine(QTime(0, 10, 0)), QStringLiteral("LOGINT= 00 10 00\r"));
    QCOMPARE(DeploymentText::serialLine(987), QStringLiteral("NEPH.SN= 987\r"));
    QCOMPARE(DeploymentText::serialLine(-3), QStringLiteral("NEPH.SN= -3\r"));
}

void TestDialogText::readDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("as shown") << "03/07/25" << QDate(2025, 3, 7);
    // A two-digit year is read as 20yy, so 99 is 2099; the separator must be one of slash, dash or
    // dot and the same both times.
    QTest::newRow("two-digit year 99 is 2099") << "12/31/99" << QDate(2099, 12, 31);
    QTest::newRow("two-digit year 00") << "01/01/00" << QDate(2000, 1, 1);
    QTest::newRow("four-digit year") << "3/7/2025" << QDate(2025, 3, 7);
    QTest::newRow("dashes") << "03-07-25" << QDate(2025, 3, 7);
    QTest::newRow("dots") << "03.07.25" << QDate(2025, 3, 7);
    QTest::newRow("blanks around") << "  03/07/25 " << QDate(2025, 3, 7);
    QTest::newRow("leap day") << "02/29/28" << QDate(2028, 2, 29);
    // A day that does not exist, an out-of-range month or day, three fields that do not fit, or
    // too few fields all read as no date.
    QTest::newRow("no leap day") << "02/29/25" << QDate();
    QTest::newRow("month 13") << "13/01/25" << QDate();
    QTest::newRow("day 32") << "01/32/25" << QDate();
    QTest::newRow("mixed separators") << "03/07-25" << QDate();
    QTest::newRow("three-digit year") << "03/07/202" << QDate();
    QTest::newRow("two fields") << "03/07" << QDate();
    QTest::newRow("words") << "tomorrow" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestDialogText::readDate() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(DeploymentText::readDate(text).value_or(QDate()), date);
}

void TestDialogText::readTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("as shown") << "14:30:00" << QTime(14, 30, 0);
    QTest::newRow("with seconds") << "14:30:45" << QTime(14, 30, 45);
    QTest::newRow("five seconds") << "00:00:05" << QTime(0, 0, 5);
    QTest::newRow("without seconds") << "9:05" << QTime(9, 5, 0);
    // AM and PM work as on a 12-hour clock, a lone p included: 12 AM is 0, 12 PM is 12, 2 PM is
    // 14, and 13 PM is refused.
    QTest::newRow("PM") << "2:30 PM" << QTime(14, 30, 0);
    QTest::newRow("12 AM is midnight") << "12:00:00 am" << QTime(0, 0, 0);
    QTest::newRow("12 PM is noon") << "12:15 p" << QTime(12, 15, 0);
    QTest::newRow("last second") << "23:59:59" << QTime(23, 59, 59);
    QTest::newRow("hour 24") << "24:00:00" << QTime();
    QTest::newRow("minute 60") << "10:60:00" << QTime();
    QTest::newRow("13 PM") << "13:00 PM" << QTime();
    QTest::newRow("hours only") << "14" << QTime();
    // Hours and minutes need a colon between them; the instrument's blank-separated form is not
    // read.
    QTest::newRow("instrument form") << "14 30 00" << QTime();
    QTest::newRow("letters") << "ab:cd" << QTime();
    QTest::newRow("empty") << "" << QTime();
}

void TestDialogText::readTime() {
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(DeploymentText::readTime(text).value_or(QTime()), time);
}

void TestDialogText::readSerial_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("serial");
    QTest::newRow("plain") << "987" << true << 987;
    QTest::newRow("blanks") << " 987 " << true << 987;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("plus") << "+12" << true << 12;
    // Rounding is half to even: 12.5 gives 12, 13.5 gives 14 and .7 gives 1.
    QTest::newRow("half to even, down") << "12.5" << true << 12;
    QTest::newRow("half to even, up") << "13.5" << true << 14;
    QTest::newRow("fraction only") << ".7" << true << 1;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // 2147483648 is one past the int range and reads as none, as do trailing letters, grouping
    // commas, empty text and inf.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("trailing letters") << "987x" << false << 0;
    QTest::newRow("thousands separator") << "1,000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("infinity") << "inf" << false << 0;
}

void TestDialogText::readSerial() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, serial);
    const auto read = DeploymentText::readSerial(text);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, serial);
}

void TestDialogText::presets_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    // positionsFrom splits the string at commas into speed, parity, data bits and stop bits. A
    // one-letter parity in either case selects the list item of that name, so n gives None and m
    // gives Mark.
    QTest::newRow("the fixed preset") << "57600,n,8,1"
                                      << "57600"
                                      << "None"
                                      << "8"
                                      << "1";
    QTest::newRow("one and a half stop bits") << "9600,E,7,1.5"
                                              << "9600"
                                              << "Even"
                                              << "7"
                                              << "1.5";
    QTest::newRow("mark, two stop bits") << "115200,m,5,2"
                                         << "115200"
                                         << "Mark"
                                         << "5"
                                         << "2";
    // A field that matches no list item leaves only its own position at -1; the other fields are
    // still selected.
    QTest::newRow("unknown parity selects nothing") << "300,x,8,1"
                                                    << "300"
                                                    << ""
                                                    << "8"
                                                    << "1";
    QTest::newRow("speed not in the list") << "12345,o,8,1"
                                           << ""
                                           << "Odd"
                                           << "8"
                                           << "1";
    // With only three fields, every position stays -1, so all four come out empty.
    QTest::newRow("too short") << "1,n,8"
                               << ""
                               << ""
                               << ""
                               << "";
}

void TestDialogText::presets() {
    QFETCH(QString, settings);
    QFETCH(QString, speed);
    QFETCH(QString, parity);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    const auto p = PropertyChoices::positionsFrom(settings);
    // Turns a position into its list item, or an empty string for a position below 0, so an unset
    // field compares equal to an empty expected text.
    auto item = [](const QStringList& list, int i) { return i < 0 ? QString() : list.at(i); };
    QCOMPARE(item(PropertyChoices::speeds(), p.speed), speed);
    QCOMPARE(item(PropertyChoices::parities(), p.parity), parity);
    QCOMPARE(item(PropertyChoices::dataBits(), p.dataBits), dataBits);
    QCOMPARE(item(PropertyChoices::stopBits(), p.stopBits), stopBits);
}

void TestDialogText::portIndex_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("item");
    // portIndex reads the number after COM in either case and finds the matching Com item, so
    // COM12 is the twelfth entry.
    QTest::newRow("COM1") << "COM1"
                          << "Com1";
    QTest::newRow("COM12 is the twelfth") << "COM12"
                                          << "Com12";
    QTest::newRow("Com16") << "Com16"
                           << "Com16";
    // The list stops at Com16, so COM17 and a name without a number give a position below 0.
    QTest::newRow("COM17 not listed") << "COM17"
                                      << "";
    QTest::newRow("no number") << "/dev/ttyS"
                               << "";
}

void TestDialogText::portIndex() {
    QFETCH(QString, port);
    QFETCH(QString, item);
    const int i = PropertyChoices::portIndex(port);
    QCOMPARE(i < 0 ? QString() : PropertyChoices::ports().at(i), item);
}

void TestDialogText::settingsString() {
    // settingsString trims the speed, keeps only the first letter of the parity name, and joins
    // the four fields with commas in that order.
    QCOMPARE(PropertyChoices::settingsString("57600", "None", "8", "1"),
             QStringLiteral("57600,N,8,1"));
    QCOMPARE(PropertyChoices::settingsString(" 9600 ", "Even", "7", "1.5"),
             QStringLiteral("9600,E,7,1.5"));
    // The port list holds 16 items starting at Com1, which the portIndex rows depend on.
    QCOMPARE(PropertyChoices::ports().size(), 16);
    QCOMPARE(PropertyChoices::ports().first(), QStringLiteral("Com1"));
}

QTEST_GUILESS_MAIN(TestDialogText)
#include "tst_dialog_text.moc"
