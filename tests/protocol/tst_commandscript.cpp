/*
 * Checks CommandScript::parse, which turns the bytes of a command file into a list of commands or
 * refuses the whole file with a reason. Each row gives the bytes, the commands expected, and a
 * part of the reason; an empty part means the file must be read. parse must return no list exactly
 * when a reason is expected, and the error text must then contain that part.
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
        << QByteArray("# before each deployment\nSTATUS\nDATE\nTIME\nREAD 5\n")
        << QStringList{"STATUS", "DATE", "TIME", "READ 5"} << "";
    // Lines split at LF with any CR before it dropped, blanks at both ends are trimmed, a last
    // line needs no line end, and blank lines give no command.
    QTest::newRow("CR LF, blanks, no line end at the last")
        << QByteArray("STATUS\r\n\r\n   \r\n  DATE  \r\nTIME")
        << QStringList{"STATUS", "DATE", "TIME"} << "";
    // A line is a comment only when its first character after leading blanks is #.
    QTest::newRow("comment after blanks")
        << QByteArray("  # not this\nGO.LOG\n") << QStringList{"GO.LOG"} << "";
    QTest::newRow("a # inside a command stays")
        << QByteArray("SET A#1\n") << QStringList{"SET A#1"} << "";
    QTest::newRow("only comments") << QByteArray("# nothing\n\n#\n") << QStringList{} << "";
    QTest::newRow("empty file") << QByteArray() << QStringList{} << "";
    // As typed keys go: upper-cased, one character at a time.
    QTest::newRow("upper-cased as typed")
        << QByteArray("read 5\nNeph.Sn\n") << QStringList{"READ 5", "NEPH.SN"} << "";
    QTest::newRow("Latin-1 upper-cased")
        << QByteArray("note \xe9t\xe9\n") << QStringList{QString::fromLatin1("NOTE \xc9T\xc9")}
        << "";
    // Their capitals are no Latin-1 characters (\u0178, \u039c): they go as they are.
    QTest::newRow("no Latin-1 capital: kept")
        << QByteArray("\xff \xb5 \xdf\n") << QStringList{QString::fromLatin1("\xff \xb5 \xdf")}
        << "";
    QTest::newRow("tabs become blanks")
        << QByteArray("\tSET\tA=1\t\n") << QStringList{"SET A=1"} << "";
    QTest::newRow("80 characters")
        << (QByteArray(80, 'A') + '\n') << QStringList{QString(80, u'A')} << "";
    QTest::newRow("81 characters, named by line")
        << (QByteArray("STATUS\n# long\n") + QByteArray(81, 'A')) << QStringList{}
        << "line 3 is longer than 80 characters: \"AAAAAAAAAAAAAAAAAAAAAAAA\u2026\"";
    QTest::newRow("a long comment is skipped")
        << (QByteArray("# ") + QByteArray(200, 'c') + "\nDATE\n") << QStringList{"DATE"} << "";
    // A control character anywhere in a command refuses the file and is shown in caret form, such
    // as ^S for XOFF or ^? for DEL. A CR inside a line counts, while one just before LF does not.
    QTest::newRow("XOFF would stop the line")
        << QByteArray("STATUS\nGO\x13LOG\n") << QStringList{}
        << "line 2 holds the control character ^S: \"GO^SLOG\"";
    QTest::newRow("a CR inside a line would send two commands")
        << QByteArray("DATE\rTIME\r\n") << QStringList{}
        << "line 1 holds the control character ^M: \"DATE^MTIME\"";
    QTest::newRow("ETX") << QByteArray("\x03\x03\n") << QStringList{}
                         << "line 1 holds the control character ^C";
    QTest::newRow("DEL") << QByteArray("\n\nTIME\x7f\n") << QStringList{}
                         << "line 3 holds the control character ^?";
    QTest::newRow("a control character at the end")
        << QByteArray("STATUS\x0b\n") << QStringList{} << "line 1 holds the control character ^K";
    QTest::newRow("in a comment: skipped with it") << QByteArray("# a\x13"
                                                                 "b\nSTATUS\n")
                                                   << QStringList{"STATUS"} << "";
    QTest::newRow("a UTF-8 byte-order mark at the start is skipped")
        << QByteArray("\xef\xbb\xbfSTATUS\r\nDATE\r\n") << QStringList{"STATUS", "DATE"} << "";
    QTest::newRow("a byte-order mark alone is no command")
        << QByteArray("\xef\xbb\xbf") << QStringList{} << "";
    // Ctrl-Z is taken only as the very last byte, whether after a line end or right after the last
    // command; anywhere else, even the first of two at the end, it refuses the file.
    QTest::newRow("Ctrl-Z after the last line end ends the list")
        << QByteArray("STATUS\r\nDATE\r\n\x1a") << QStringList{"STATUS", "DATE"} << "";
    QTest::newRow("Ctrl-Z right after the last command")
        << QByteArray("\xef\xbb\xbfSTATUS\x1a") << QStringList{"STATUS"} << "";
    QTest::newRow("Ctrl-Z before the end is refused")
        << QByteArray("STATUS\x1a\nDATE\n") << QStringList{}
        << "line 1 holds the control character ^Z";
    QTest::newRow("two Ctrl-Z at the end: the first is refused")
        << QByteArray("STATUS\n\x1a\x1a") << QStringList{}
        << "line 2 holds the control character ^Z";
    // The explicit length 10 keeps the NUL and the bytes after it in the array; a NUL refuses the
    // file as not text rather than as a control character.
    QTest::newRow("NUL: not text")
        << QByteArray("STATUS\n\0\x01\x02", 10) << QStringList{} << "not a text file";
    // 65533 # bytes plus "\nA\n" make exactly 65536 bytes, the most taken; 65537 bytes are refused
    // as too large.
    QTest::newRow("exactly 64 KiB is taken")
        << (QByteArray(64 * 1024 - 3, '#') + "\nA\n") << QStringList{"A"} << "";
    QTest::newRow("one byte more is refused")
        << QByteArray(64 * 1024 + 1, 'A') << QStringList{} << "larger than 64 KiB";
}

void TestCommandScript::parse() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, refused);
    QString error;
    const auto commands = CommandScript::parse(contents, &error);
    QCOMPARE(!commands, !refused.isEmpty());
    if (commands)
        QTEST(*commands, "commands");
    else
        QVERIFY2(error.contains(refused), qPrintable(error));
}

QTEST_APPLESS_MAIN(TestCommandScript)
#include "tst_commandscript.moc"
