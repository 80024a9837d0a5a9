/*
 * Pins down two tables behind the Zorv protocol. In the first, promptAt maps watch-list indices 0
 * to 7 to Prompt values, and promptTexts holds the eight texts in that same order; each row checks
 * both at one index. In the second, asTyped upper-cases what is sent but leaves alone any
 * character whose capital falls outside Latin-1.
 */
#include "ZorvCommands.h"
#include "ZorvPrompts.h"

#include <QTest>

using ZorvProtocol::Prompt;
// QTest::addColumn and QFETCH need the type known to the meta-type system before
// std::optional<Prompt> can be a column.
Q_DECLARE_METATYPE(std::optional<Prompt>)

// The prompts watched for, in the order of the watch list, and commands as typed.
class TestZorvWords : public QObject {
    Q_OBJECT
private slots:
    void watchList_data();
    void watchList();
    void asTyped_data();
    void asTyped();
};

void TestZorvWords::watchList_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<std::optional<Prompt>>("prompt");
    QTest::addColumn<QString>("text");
    // Indices -1 and 8 lie just outside the list: promptAt must give an empty optional, and
    // QList::value gives an empty QString for an index it lacks.
    QTest::newRow("before the list") << -1 << std::optional<Prompt>() << "";
    QTest::newRow("0 OK") << 0 << std::optional(Prompt::Ok) << "OK";
    QTest::newRow("1 SNOOZING") << 1 << std::optional(Prompt::Snoozing) << "SNOOZING";
    QTest::newRow("2 size question") << 2 << std::optional(Prompt::SendBytes) << "bytes ? (Y/N)";
    QTest::newRow("3 speed question")
        << 3 << std::optional(Prompt::GoFast) << "Go to 115.2 kbaud? (Y/N)";
    QTest::newRow("4 carriage return asked")
        << 4 << std::optional(Prompt::EnterCr) << "Enter CR when ready";
    QTest::newRow("5 XMODEM starts")
        << 5 << std::optional(Prompt::StartXmodem) << "Start XMODEM 1K reception now.";
    QTest::newRow("6 back to 9600")
        << 6 << std::optional(Prompt::Back9600) << "Setting to 9600 baud";
    QTest::newRow("7 serial number, watched and answered with nothing")
        << 7 << std::optional(Prompt::SensorSerial) << "NEPH SENSOR S/N IS";
    QTest::newRow("past the list") << 8 << std::optional<Prompt>() << "";
}

void TestZorvWords::watchList() {
    QFETCH(int, index);
    QFETCH(std::optional<Prompt>, prompt);
    QFETCH(QString, text);
    QCOMPARE(ZorvProtocol::promptAt(index), prompt);
    QCOMPARE(ZorvProtocol::promptTexts().value(index), text);
    // Checked in every row, so a prompt added to the list without new rows here fails the test.
    QCOMPARE(ZorvProtocol::promptTexts().size(), 8);
}

void TestZorvWords::asTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("lower case goes up") << "status"
                                        << "STATUS";
    QTest::newRow("digits, blanks and signs stay") << "neph.sn= 12 -3"
                                                   << "NEPH.SN= 12 -3";
    QTest::newRow("control characters stay") << "\x03\r"
                                             << "\x03\r";
    QTest::newRow("Latin-1 letter goes up") << QString(QChar(0x00e9)) << QString(QChar(0x00c9));
    // The capital of U+00FF is U+0178, beyond Latin-1, so it is sent unchanged; the micro sign
    // below follows the same rule.
    QTest::newRow("capital beyond Latin-1 kept as typed: y with diaeresis")
        << QString(QChar(0x00ff)) << QString(QChar(0x00ff));
    QTest::newRow("micro sign kept: its capital is Greek")
        << QString(QChar(0x00b5)) << QString(QChar(0x00b5));
}

void TestZorvWords::asTyped() {
    QFETCH(QString, typed);
    QTEST(ZorvProtocol::asTyped(typed), "sent");
}

QTEST_APPLESS_MAIN(TestZorvWords)
#include "tst_zorvwords.moc"
