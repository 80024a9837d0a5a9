#include "PropertyChoices.h"

#include <QTest>

Q_DECLARE_METATYPE(LineSettings)

// The lists of the port properties dialog, its presets and the settings string it returns.
class TestPropertyChoices : public QObject {
    Q_OBJECT
private slots:
    void presets_data();
    void presets();
    void portIndex_data();
    void portIndex();
    void settingsString();
};

void TestPropertyChoices::presets_data() {
    QTest::addColumn<LineSettings>("settings");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    auto read = [](const char* text) {
        return LineSettings::parse(QString::fromLatin1(text)).value();
    };
    QTest::newRow("the fixed preset") << read("57600,n,8,1") << "57600"
                                      << "None"
                                      << "8"
                                      << "1";
    QTest::newRow("one and a half stop bits") << read("9600,E,7,1.5") << "9600"
                                              << "Even"
                                              << "7"
                                              << "1.5";
    QTest::newRow("mark, two stop bits") << read("115200,m,5,2") << "115200"
                                         << "Mark"
                                         << "5"
                                         << "2";
    QTest::newRow("space, 4 data bits") << read("110,s,4,1") << "110"
                                        << "Space"
                                        << "4"
                                        << "1";
    QTest::newRow("speed not in the list") << read("12345,o,8,1") << ""
                                           << "Odd"
                                           << "8"
                                           << "1";
    QTest::newRow("unknown parity selects nothing") << LineSettings{300, u'x', 8, "1"} << "300"
                                                    << ""
                                                    << "8"
                                                    << "1";
    QTest::newRow("data bits not in the list") << LineSettings{300, u'n', 9, "2"} << "300"
                                               << "None"
                                               << ""
                                               << "2";
}

void TestPropertyChoices::presets() {
    QFETCH(LineSettings, settings);
    QFETCH(QString, speed);
    QFETCH(QString, parity);
    QFETCH(QString, dataBits);
    QFETCH(QString, stopBits);
    const auto p = PropertyChoices::positionsFrom(settings);
    auto item = [](const QStringList& list, int i) { return i < 0 ? QString() : list.at(i); };
    QCOMPARE(item(PropertyChoices::speeds(), p.speed), speed);
    QCOMPARE(item(PropertyChoices::parities(), p.parity), parity);
    QCOMPARE(item(PropertyChoices::dataBits(), p.dataBits), dataBits);
    QCOMPARE(item(PropertyChoices::stopBits(), p.stopBits), stopBits);
}

void TestPropertyChoices::portIndex_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("item");
    QTest::newRow("COM1") << "COM1"
                          << "Com1";
    QTest::newRow("COM12 is the twelfth") << "COM12"
                                          << "Com12";
    QTest::newRow("Com16") << "Com16"
                           << "Com16";
    QTest::newRow("COM17 not listed") << "COM17"
                                      << "";
    QTest::newRow("no number") << "/dev/ttyS"
                               << "";
}

void TestPropertyChoices::portIndex() {
    QFETCH(QString, port);
    QFETCH(QString, item);
    const int i = PropertyChoices::portIndex(port);
    QCOMPARE(i < 0 ? QString() : PropertyChoices::ports().at(i), item);
}

void TestPropertyChoices::settingsString() {
    QCOMPARE(PropertyChoices::settingsString("57600", "None", "8", "1"),
             QStringLiteral("57600,N,8,1"));
    QCOMPARE(PropertyChoices::settingsString(" 9600 ", "Even", "7", "1.5"),
             QStringLiteral("9600,E,7,1.5"));
    QCOMPARE(PropertyChoices::ports().size(), 16);
    QCOMPARE(PropertyChoices::ports().first(), QStringLiteral("Com1"));
}

QTEST_APPLESS_MAIN(TestPropertyChoices)
#include "tst_propertychoices.moc"
