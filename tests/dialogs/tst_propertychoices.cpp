/*
 * Checks the static helpers of PropertyChoices that fill and read the port properties dialog.
 * Parsed LineSettings are turned into positions in the speed, parity, data-bits and stop-bits
 * lists. Port names are looked up in the port list, and the dialog's chosen texts are joined back
 * into a settings string. The tests also check the sentence that describes the line as it is now.
 * A position of -1 stands for no matching entry; the tests turn it into an empty string.
 */
#include "PropertyChoices.h"

#include <QTest>

// Lets LineSettings values be stored in a QTest data column.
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
    void lineNow_data();
    void lineNow();
};

void TestPropertyChoices::presets_data() {
    QTest::addColumn<LineSettings>("settings");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    // Only well-formed strings are passed here, so value() always has a result.
    auto read = [](const char* text) {
        return LineSettings::parse(QString::fromLatin1(text)).value();
    };
    QTest::newRow("the fixed preset") << read("57600,n,8,1") << "57600"
                                      << "None"
                                      << "8"
                                      << "1";
    // Parity letters are matched in either case, and stop bits are kept as text so that 1.5
    // survives.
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
    // A speed missing from the list gives no selection, while the other three fields are still
    // matched.
    QTest::newRow("speed not in the list") << read("12345,o,8,1") << ""
                                           << "Odd"
                                           << "8"
                                           << "1";
    // Built directly rather than parsed, so that values parse might not accept can be tried:
    // speed, parity letter, data bits, stop bits.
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
    // Maps a -1 position to an empty string, so that "nothing selected" compares against the empty
    // strings in the data.
    auto item = [](const QStringList& list, int i) { return i < 0 ? QString() : list.at(i); };
    QCOMPARE(item(PropertyChoices::speeds(), p.speed), speed);
    QCOMPARE(item(PropertyChoices::parities(), p.parity), parity);
    QCOMPARE(item(PropertyChoices::dataBits(), p.dataBits), dataBits);
    QCOMPARE(item(PropertyChoices::stopBits(), p.stopBits), stopBits);
}

void TestPropertyChoices::portIndex_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("item");
    // The match ignores case: "COM12" finds the list item "Com12", the twelfth port.
    QTest::newRow("COM1") << "COM1"
                          << "Com1";
    QTest::newRow("COM12 is the twelfth") << "COM12"
                                          << "Com12";
    QTest::newRow("Com16") << "Com16"
                           << "Com16";
    // The list ends at Com16, so COM17 finds nothing, and so does a name without a number.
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
    // The parity name becomes its upper-case first letter, and spaces around the speed are
    // dropped: " 9600 " with Even gives "9600,E,7,...".
    QCOMPARE(PropertyChoices::settingsString("57600", "None", "8", "1"),
             QStringLiteral("57600,N,8,1"));
    QCOMPARE(PropertyChoices::settingsString(" 9600 ", "Even", "7", "1.5"),
             QStringLiteral("9600,E,7,1.5"));
    // Sixteen ports, starting at Com1, which bounds what portIndex can find.
    QCOMPARE(PropertyChoices::ports().size(), 16);
    QCOMPARE(PropertyChoices::ports().first(), QStringLiteral("Com1"));
}

void TestPropertyChoices::lineNow_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("flow");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("text");
    // The flow-control values 0 to 3 read as none, Xon/Xoff, RTS and Xon/RTS, and the parity
    // letter is shown in upper case whatever case it was given in.
    QTest::newRow("instrument's console")
        << "9600,n,8,1" << 0 << true << "The line now: 9600,N,8,1, no flow control";
    QTest::newRow("the preset, Xon/Xoff")
        << "57600,N,8,1" << 1 << true << "The line now: 57600,N,8,1, Xon/Xoff flow control";
    QTest::newRow("RTS, one and a half stop bits")
        << "1200,o,5,1.5" << 2 << true << "The line now: 1200,O,5,1.5, RTS flow control";
    QTest::newRow("both, mark parity")
        << "115200,m,8,2" << 3 << true << "The line now: 115200,M,8,2, Xon/RTS flow control";
    // When the line is closed, the same settings are described as the ones it will open with.
    QTest::newRow("closed") << "9600,n,8,1" << 0 << false
                            << "The line is closed: it opens at 9600,N,8,1, no flow control";
}

void TestPropertyChoices::lineNow() {
    QFETCH(QString, settings);
    QFETCH(int, flow);
    QFETCH(bool, open);
    // The integer from the data column is cast straight to FlowControl, and every row's settings
    // string parses.
    QTEST(PropertyChoices::lineNow(LineSettings::parse(settings).value(), FlowControl(flow), open),
          "text");
}

QTEST_APPLESS_MAIN(TestPropertyChoices)
#include "tst_propertychoices.moc"
