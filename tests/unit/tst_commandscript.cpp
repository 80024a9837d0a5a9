/*
 * Table-driven test of CommandScript::parse: each row gives a file's bytes and either the commands
 * it must yield or a part of the reason it must be refused, with an empty reason meaning the file
 * is read. The rows cover comments, blank lines, CR LF line ends, surrounding blanks, a byte above
 * 127, a NUL byte and the 64 KiB limit on both sides.
 */
#include "CommandScript.h"

#include <QTest>

// Reading a prepared list of commands.
class TestCommandScript : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestCommandScript::parse_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("refused"); // part of the reason; "" when read

    QTest::newRow("checks before a deployment")
        << QByteArray("# before each deployment\n\x03\x03\nSTATUS\nDATE\nTIME\nREAD 5\n")
        << QStringList{"\x03\x03", "STATUS", "DATE", "TIME", "READ 5"} << "";
    // Blanks around a command are trimmed, and lines of only blanks yield nothing.
    QTest::newRow("CR LF, blanks, no line end at the last")
        << QByteArray("STATUS\r\n\r\n   \r\n  DATE  \r\nTIME")
        << QStringList{"STATUS", "DATE", "TIME"} << "";
    QTest::newRow("comment after blanks")
        << QByteArray("  # not this\nGO.LOG\n") << QStringList{"GO.LOG"} << "";
    // Only a # that starts a line, after any blanks, makes a comment.
    QTest::newRow("a # inside a command stays")
        << QByteArray("SET A#1\n") << QStringList{"SET A#1"} << "";
    QTest::newRow("only comments") << QByteArray("# nothing\n\n#\n") << QStringList{} << "";
    QTest::newRow("empty file") << QByteArray() << QStringList{} << "";
    QTest::newRow("Latin-1 byte kept") << QByteArray("NOTE \xe9t\xe9\n")
                                       << QStringList{QString::fromLatin1("NOTE \xe9t\xe9")} << "";
    // The length is given because the literal holds a NUL: 7 bytes of "STATUS\n" and 3 after it
    // make 10.
    QTest::newRow("NUL: not text")
        << QByteArray("STATUS\n\0\x01\x02", 10) << QStringList{} << "not a text file";
    // 65535 letters and a newline make 65536 bytes, exactly the limit; the newline is not part of
    // the command.
    QTest::newRow("exactly 64 KiB is taken") << (QByteArray(64 * 1024 - 1, 'A') + '\n')
                                             << QStringList{QString(64 * 1024 - 1, u'A')} << "";
    QTest::newRow("one byte more is refused")
        << QByteArray(64 * 1024 + 1, 'A') << QStringList{} << "larger than 64 KiB";
}

void TestCommandScript::parse() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, refused);
    QString error;
    const auto commands = CommandScript::parse(contents, &error);
    // A row is refused exactly when it names a reason.
    QCOMPARE(!commands, !refused.isEmpty());
    if (commands)
        QTEST(*commands, "commands");
    else
        QVERIFY2(error.contains(refused), qPrintable(error));
}

QTEST_APPLESS_MAIN(TestCommandScript)
#include "tst_commandscript.moc"
