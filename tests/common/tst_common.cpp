/*
 * Checks the shared helpers in-process: line settings parsing, unsupported combinations and
 * character time; COM names and their mapping to devices; the date pattern formatter; reading a
 * number from the start of text; half-even rounding to qint32; and the settings file. Each _data
 * function fills rows for the slot of the same name. settingsStore points XDG_CONFIG_HOME at a
 * temporary directory and writes the file by hand before reading and saving through AppSettings.
 * Rows that depend on the default /dev/ttyUSBn mapping are built only outside Windows.
 */
#include "AppSettings.h"
#include "DateTimePattern.h"
#include "LineSettings.h"
#include "PortName.h"
#include "TextNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void lineSettings_data();
    void lineSettings();
    void unsupported_data();
    void unsupported();
    void characterTime_data();
    void characterTime();
    void portNumber_data();
    void portNumber();
    void portDevice();
    void portNumbersFor_data();
    void portNumbersFor();
    void portRunDevice();
    void settingsStore();
    void pattern_data();
    void pattern();
    void leadingValue_data();
    void leadingValue();
    void roundHalfEven();
};

void TestCommon::lineSettings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Accepted text reads back with the blanks around each field trimmed and the parity letter's
    // case kept.
    QTest::addColumn<QString>("back"); // read back; when refused, what the message quotes
    QTest::newRow("design") << "57600,n,8,1" << true << "57600,n,8,1";
    QTest::newRow("capital parity kept") << "57600,N,8,1" << true << "57600,N,8,1";
    QTest::newRow("one and a half stop bits") << "9600,E,7,1.5" << true << "9600,E,7,1.5";
    QTest::newRow("blanks trimmed") << " 115200 , o , 8 , 2 " << true << "115200,o,8,2";
    QTest::newRow("mark") << "300,m,5,1" << true << "300,m,5,1";
    QTest::newRow("space") << "300,S,6,2" << true << "300,S,6,2";
    QTest::newRow("three fields") << "9600,n,8" << false << "9600,n,8";
    QTest::newRow("five fields") << "9600,n,8,1,1" << false << "9600,n,8,1,1";
    QTest::newRow("speed not a number") << "fast,n,8,1" << false << "fast,n,8,1";
    QTest::newRow("speed zero") << "0,n,8,1" << false << "0,n,8,1";
    QTest::newRow("parity unknown") << "9600,x,8,1" << false << "9600,x,8,1";
    QTest::newRow("parity two letters") << "9600,no,8,1" << false << "9600,no,8,1";
    QTest::newRow("data bits 9") << "9600,n,9,1" << false << "9600,n,9,1";
    QTest::newRow("stop bits 3") << "9600,n,8,3" << false << "9600,n,8,3";
    QTest::newRow("empty") << "" << false << "";
    // 59 nines and a comma make 60 characters, still quoted in full.
    const QString sixty = QString(59, u'9') + u',';
    QTest::newRow("60 characters quoted whole") << sixty << false << sixty;
    // A stored value of any length: the message quotes its beginning only.
    QTest::newRow("200 KB quoted in part")
        << (sixty + QString(200 * 1024, u'x')) << false << sixty + QStringLiteral("\u2026");
}

// Refused text is quoted in double quotes. The message stays under 200 characters even for 200 KB
// of input, because the quote is cut after 60 characters and ends with an ellipsis.
void TestCommon::lineSettings() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, back);
    QString error;
    const auto s = LineSettings::parse(text, &error);
    QCOMPARE(s.has_value(), valid);
    if (valid) {
        QCOMPARE(s->toString(), back);
    } else {
        QVERIFY2(error.contains(u'"' + back + u'"'), qPrintable(error));
        QVERIFY(error.size() < 200);
    }
}

void TestCommon::unsupported_data() {
    QTest::addColumn<QString>("text");
    // Every row parses. unsupported() names what a serial line cannot take, and is empty when it
    // can take it all.
    QTest::addColumn<QString>("refused"); // "" when a serial line takes it
    QTest::newRow("8 data bits, 1 stop bit") << "57600,N,8,1"
                                             << "";
    QTest::newRow("5 data bits, 1.5 stop bits") << "300,n,5,1.5"
                                                << "";
    QTest::newRow("5 data bits, 2 stop bits") << "300,n,5,2"
                                              << "";
    QTest::newRow("7 data bits, 2 stop bits") << "9600,E,7,2"
                                              << "";
    QTest::newRow("4 data bits") << "9600,n,4,1"
                                 << "4 data bits";
    QTest::newRow("4 data bits, 1.5 stop bits") << "9600,n,4,1.5"
                                                << "4 data bits";
    // 1.5 stop bits go only with 5 data bits; with 6 or 8 the reason names both counts. 4 data
    // bits are refused whatever the stop bits.
    QTest::newRow("1.5 stop bits with 6") << "9600,n,6,1.5"
                                          << "1.5 stop bits with 6 data bits";
    QTest::newRow("1.5 stop bits with 8") << "9600,N,8,1.5"
                                          << "1.5 stop bits with 8 data bits";
}

void TestCommon::unsupported() {
    QFETCH(QString, text);
    const auto s = LineSettings::parse(text);
    QVERIFY(s);
    QTEST(s->unsupported(), "refused");
}

void TestCommon::characterTime_data() {
    QTest::addColumn<QString>("settings");
    // Nanoseconds per character, truncated. Bits are one start bit, the data bits, one parity bit
    // unless n or N, and the stop bits. For 9600 8N1: 10 / 9600 s = 1 041 666.67 ns, so 1 041 666.
    QTest::addColumn<qint64>("ns");
    QTest::newRow("9600 8N1: ten bits") << "9600,n,8,1" << qint64(1'041'666);
    QTest::newRow("capital N: no parity bit") << "115200,N,8,1" << qint64(86'805);
    QTest::newRow("57600 8N1") << "57600,n,8,1" << qint64(173'611);
    QTest::newRow("1200 7E2: eleven bits") << "1200,E,7,2" << qint64(9'166'666);
    // 1 + 5 + 1 + 1.5 = 8.5 bits, and 8.5 / 300 s = 28 333 333.3 ns.
    QTest::newRow("300 5O1.5: eight and a half") << "300,o,5,1.5" << qint64(28'333'333);
    QTest::newRow("mark is a parity bit") << "2400,m,8,1" << qint64(4'583'333);
    QTest::newRow("space is a parity bit") << "2400,S,6,2" << qint64(4'166'666);
}

void TestCommon::characterTime() {
    QFETCH(QString, settings);
    const std::optional<LineSettings> parsed = LineSettings::parse(settings);
    QVERIFY(parsed);
    QTEST(parsed->characterNs(), "ns");
}

void TestCommon::portNumber_data() {
    // The case of COM is ignored, and a name without digits gives 0. A path ending in digits gives
    // them too: /dev/pts/3 is 3.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("COM1") << "COM1" << 1;
    QTest::newRow("Com1") << "Com1" << 1;
    QTest::newRow("COM12") << "COM12" << 12;
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("path") << "/dev/pts/3" << 3;
}

void TestCommon::portNumber() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QCOMPARE(PortName::number(name), number);
}

// A mapped number gives the stored device. Outside Windows an unmapped COMn falls back to
// /dev/ttyUSB(n-1), so COM16 is /dev/ttyUSB15.
void TestCommon::portDevice() {
    const PortName::PortMap store{{2, "/dev/pts/7"}};
    QCOMPARE(PortName::device("COM2", store), QStringLiteral("/dev/pts/7"));
    QCOMPARE(PortName::device("Com2", store), QStringLiteral("/dev/pts/7"));
#ifndef Q_OS_WIN
    QCOMPARE(PortName::device("COM1", store), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(PortName::device("COM16", store), QStringLiteral("/dev/ttyUSB15"));
#endif
}

void TestCommon::portNumbersFor_data() {
    QTest::addColumn<QStringList>("mapped"); // "COMn=device" entries of section Ports
    QTest::addColumn<QString>("device");
    // numbers is every COM number that resolves to the device: explicit mappings, plus the default
    // COM n+1 for /dev/ttyUSBn with n from 0 to 15, unless that number is mapped elsewhere.
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("mapped") << QStringList{"COM3=/dev/ttyACM0"} << "/dev/ttyACM0" << QList<int>{3};
    QTest::newRow("not mapped, not USB") << QStringList{} << "/dev/ttyS0" << QList<int>{};
    QTest::newRow("empty path") << QStringList{} << "" << QList<int>{};
#ifndef Q_OS_WIN
    QTest::newRow("default first") << QStringList{} << "/dev/ttyUSB0" << QList<int>{1};
    QTest::newRow("default last") << QStringList{} << "/dev/ttyUSB15" << QList<int>{16};
    QTest::newRow("beyond COM16") << QStringList{} << "/dev/ttyUSB16" << QList<int>{};
    QTest::newRow("mapping hides the default")
        << QStringList{"COM1=/dev/ttyACM0"} << "/dev/ttyUSB0" << QList<int>{};
    QTest::newRow("two names, one device")
        << QStringList{"COM4=/dev/ttyUSB1"} << "/dev/ttyUSB1" << QList<int>{2, 4};
    // The path is compared whole, so /dev/ttyUSB1x does not count as /dev/ttyUSB1.
    QTest::newRow("path compared whole") << QStringList{} << "/dev/ttyUSB1x" << QList<int>{};
#else
    // On Windows a device named COMn is COM n by default.
    QTest::newRow("default") << QStringList{} << "COM3" << QList<int>{3};
#endif
}

void TestCommon::portNumbersFor() {
    QFETCH(QStringList, mapped);
    QFETCH(QString, device);
    QFETCH(QList<int>, numbers);
    PortName::PortMap store;
    for (const QString& entry : mapped)
        store.insert(PortName::number(entry.section(u'=', 0, 0)), entry.section(u'=', 1));
    QCOMPARE(PortName::numbersFor(device, store), numbers);
}

// withRunDevice replaces COM1 only. The device it displaced loses COM1, the other numbers stay as
// stored, and an empty run device returns the store unchanged.
void TestCommon::portRunDevice() {
    const PortName::PortMap store{{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}};

    const PortName::PortMap run = PortName::withRunDevice(store, "/dev/pts/9");
    QCOMPARE(PortName::device("COM1", run), QStringLiteral("/dev/pts/9"));
    QCOMPARE(PortName::device("Com1", run), QStringLiteral("/dev/pts/9"));
    QCOMPARE(PortName::device("COM2", run), QStringLiteral("/dev/ttyS1")); // others as stored
    QCOMPARE(PortName::numbersFor("/dev/pts/9", run), QList<int>{1});
    QCOMPARE(PortName::numbersFor("/dev/ttyS0", run), QList<int>{});

    QCOMPARE(PortName::withRunDevice(store, QString()), store); // none given: as stored
    QCOMPARE(PortName::device("COM1", store), QStringLiteral("/dev/ttyS0"));
}

void TestCommon::pattern_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // 19 April 2002, 22:05:09
    QTest::newRow("mm dd yyyy") << "mm dd yyyy"
                                << "04 19 2002";
    QTest::newRow("mm dd yy") << "mm dd yy"
                              << "04 19 02";
    QTest::newRow("hh mm ss") << "hh mm ss"
                              << "22 05 09";
    QTest::newRow("hh:nn:ss") << "hh:nn:ss"
                              << "22:05:09";
    QTest::newRow("mm/dd/yy") << "mm/dd/yy"
                              << "04/19/02";
    QTest::newRow("hh:mm:00") << "hh:mm:00"
                              << "22:05:00";
    QTest::newRow("clock") << "hh:mm:ss  UTC"
                           << "22:05:09  UTC";
}

void TestCommon::pattern() {
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2002, 4, 19), QTime(22, 5, 9));
    QCOMPARE(DateTimePattern::format(when, pattern), expected);
}

void TestCommon::leadingValue_data() {
    // Blanks anywhere and a line feed are skipped, but a carriage return ends the number, giving 0
    // when it comes first.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("blank 987 blanks") << " 987  " << 987.0;
    QTest::newRow("decimal") << "12.5" << 12.5;
    QTest::newRow("leading CR") << "\r987" << 0.0;
    QTest::newRow("CR ends") << "98\r7" << 98.0;
    QTest::newRow("blanks inside") << "1 2 3" << 123.0;
    QTest::newRow("line feed skipped") << "\n45" << 45.0;
    QTest::newRow("sign") << "-42x" << -42.0;
    QTest::newRow("exponent E") << "1E3" << 1000.0;
    // E or D starts an exponent. A bare exponent letter, or any other character, ends the number
    // with the value read so far.
    QTest::newRow("exponent D") << "2D2" << 200.0;
    QTest::newRow("bare exponent letter") << "5E" << 5.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestCommon::leadingValue() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(TextNumber::leadingValue(text), value);
}

// Ties go to the even integer: 12.5 to 12, 13.5 to 14, -2.5 to -2. 2147483647.0 is the largest
// value kept; anything beyond the qint32 range gives no value.
void TestCommon::roundHalfEven() {
    QCOMPARE(TextNumber::roundToInt32(12.5), std::optional<qint32>(12));
    QCOMPARE(TextNumber::roundToInt32(13.5), std::optional<qint32>(14));
    QCOMPARE(TextNumber::roundToInt32(-2.5), std::optional<qint32>(-2));
    QCOMPARE(TextNumber::roundToInt32(2147483647.0), std::optional<qint32>(2147483647));
    QVERIFY(!TextNumber::roundToInt32(2147483648.0).has_value());
    QVERIFY(!TextNumber::roundToInt32(1e300).has_value());
}

// The store as a person edits it and as the program writes it.
void TestCommon::settingsStore() {
    QTemporaryDir home;
    // Set before fileName is asked for, so the file lands in the temporary directory, as the next
    // check confirms.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString path = AppSettings::fileName();
    QVERIFY2(path.startsWith(home.path()), qPrintable(path));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Properties]\nSettings=9600,n,8,1\nEcho=True\n"
                "[Ports]\nCOM1=/dev/ttyACM0\nCOM12=\"/dev/serial/by-id/usb-FTDI,0\"\nfoo=x\n");
    }
    AppSettings::Properties p = AppSettings::loadProperties();
    QCOMPARE(p.settings, QStringLiteral("9600,n,8,1")); // unquoted commas read as written
    QCOMPARE(p.echo, QStringLiteral("True"));
    QVERIFY(p.commPort.isEmpty() && p.flowControl.isEmpty());
    QCOMPARE(AppSettings::loadPorts(),
             (PortName::PortMap{{1, "/dev/ttyACM0"}, {12, "/dev/serial/by-id/usb-FTDI,0"}}));

    // The flow control number is stored as text and echo false as "False", as the reads below
    // show.
    AppSettings::saveProperties("57600,N,8,1", "COM2", 1, false);
    AppSettings::setPortDevice(3, "/dev/pts/4");
    // An empty device removes the COM1 entry instead of storing it empty, while COM12 keeps its
    // quoted value.
    AppSettings::setPortDevice(1, {});
    p = AppSettings::loadProperties();
    QCOMPARE(p.settings, QStringLiteral("57600,N,8,1"));
    QCOMPARE(p.commPort, QStringLiteral("COM2"));
    QCOMPARE(p.flowControl, QStringLiteral("1"));
    QCOMPARE(p.echo, QStringLiteral("False"));
    QCOMPARE(AppSettings::loadPorts(),
             (PortName::PortMap{{3, "/dev/pts/4"}, {12, "/dev/serial/by-id/usb-FTDI,0"}}));
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
