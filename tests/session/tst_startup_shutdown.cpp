/*
 * Tests the session's start-up from stored settings and its shut-down. initTestCase points
 * XDG_CONFIG_HOME, which Qt's settings on Linux read, at a temporary folder, and init empties the
 * store before each test, so no row sees another's values. startUp writes each row's values under
 * the Properties group and checks what the session takes from them and what stays at its defaults.
 * startUpReadsSettingsWrittenByHand writes the settings file as plain text instead. shutDown
 * stalls the in-memory line so output stays pending, then checks when the program ends and what it
 * asks.
 */
#include "AppSettings.h"
#include "SessionFixture.h"
#include "StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using Answer = Prompter::Answer;
// Declared so that QList<Answer> can be a column of test data.
Q_DECLARE_METATYPE(Prompter::Answer)

// The session's start from the settings store, and its end: the drain wait for pending output,
// with its question, before the program ends.
class TestStartUpShutDown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startUp_data();
    void startUp();
    void startUpReadsSettingsWrittenByHand_data();
    void startUpReadsSettingsWrittenByHand();
    void shutDown_data();
    void shutDown();

private:
    // Holds the temporary configuration folder for the whole run; it is removed when the test
    // object goes.
    QTemporaryDir m_config;
};

void TestStartUpShutDown::initTestCase() {
    QVERIFY(m_config.isValid());
    // Set here, before init, so that every later storedSettings() call already sees the temporary
    // folder.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestStartUpShutDown::init() {
    storedSettings()->clear();
}

void TestStartUpShutDown::startUp_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("warnings");
    // With nothing stored the defaults hold: 57600,n,8,1, echo off, no warning.
    QTest::newRow("empty store") << QVariantMap{} << "57600,n,8,1" << false << 0;
    QTest::newRow("stored settings applied")
        << QVariantMap{{"Settings", "9600,E,7,1"}} << "9600,E,7,1" << false << 0;
    // Stored flow control and port are not taken: the test checks for flow control 1 and port COM1
    // in every row.
    QTest::newRow("stored FlowControl 0 still gives 1")
        << QVariantMap{{"Handshaking", "0"}} << "57600,n,8,1" << false << 0;
    QTest::newRow("stored CommPort COM3 still gives COM1")
        << QVariantMap{{"CommPort", "COM3"}} << "57600,n,8,1" << false << 0;
    QTest::newRow("Echo True") << QVariantMap{{"Echo", "True"}} << "57600,n,8,1" << true << 0;
    QTest::newRow("Echo not a truth value")
        << QVariantMap{{"Echo", "maybe"}} << "57600,n,8,1" << false << 0;
    // One warning, yet the Echo value in the same store is still applied.
    QTest::newRow("invalid Settings: warning, the rest of the start-up runs")
        << QVariantMap{{"Settings", "fast,n,8,1"}, {"Echo", "True"}} << "57600,n,8,1" << true << 1;
    // Quoted in part: laying out all of it would hold the window for seconds.
    QTest::newRow("200 KB Settings: the warning quotes its beginning")
        << QVariantMap{{"Settings", "fast," + QString(200 * 1024, u'x')}} << "57600,n,8,1" << false
        << 1;
}

void TestStartUpShutDown::startUp() {
    QFETCH(QVariantMap, stored);
    QFETCH(int, warnings);
    {
        // The inner block ends the store handle's life before the session reads the settings.
        auto store = storedSettings();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store->setValue(QStringLiteral("Properties/") + it.key(), it.value());
    }
    ScriptedPrompter prompter;
    FakeClock clock;
    clock.at = QDateTime(QDate(2025, 3, 7), QTime(14, 30, 0));
    MemoryWire wire;
    Session session(prompter, clock, wire.factory());
    session.startUp();
    QCOMPARE(prompter.messages.size(), warnings);
    if (warnings) {
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Warning);
        // Even for the 200 KB value the warning stays under 200 characters, since it quotes only
        // the beginning.
        QVERIFY(prompter.messages.first().text.size() < 200);
    }
    QTEST(session.terminal().lineSettings().toString(), "settings");
    QTEST(session.properties().echo(), "echo");
    QCOMPARE(session.configuration().sensorType(), QStringLiteral("ZORV"));
    QVERIFY(!session.terminal().isOpen());
    QCOMPARE(session.port().name(), QStringLiteral("COM1"));
    QCOMPARE(int(session.terminal().flowControl()), 1);
    QCOMPARE(session.deployment().startDate, QDate(2025, 3, 7));
    // The deployment start is one hour after the fake clock's 14:30, on the same day.
    QCOMPARE(session.deployment().startTime, QTime(15, 30, 0));
    QCOMPARE(session.deployment().sampleInterval, QTime(0, 0, 5));
    QVERIFY(!session.capture().capturing());
    QVERIFY(!session.download().armed());
}

void TestStartUpShutDown::startUpReadsSettingsWrittenByHand_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("settings");
    QTest::newRow("unquoted") << QByteArray("Settings=9600,n,8,1") << "9600,n,8,1";
    QTest::newRow("quoted") << QByteArray("Settings=\"9600,E,7,1\"") << "9600,E,7,1";
}

void TestStartUpShutDown::startUpReadsSettingsWrittenByHand() {
    QFETCH(QByteArray, line);
    {
        QFile file(AppSettings::fileName());
        // The folder may not exist yet, so it is made before the file is opened.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written as raw text, so both the quoted and the unquoted form reach the session's
        // reading of the file.
        file.write("[Properties]\n" + line + "\nEcho=True\n");
    }
    SessionFixture f(false);
    QVERIFY(f.prompter.messages.isEmpty());
    QTEST(f.terminal.lineSettings().toString(), "settings");
    QVERIFY(f.session.properties().echo());
}

void TestStartUpShutDown::shutDown_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("pending"); // output that has not left when Exit comes
    QTest::addColumn<int>("drainsAfterMs");  // -1: never
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("signal"); // a stop signal: nothing is asked
    QTest::addColumn<bool>("ended");
    QTest::newRow("line closed: at once")
        << false << QByteArray() << -1 << QList<Answer>{} << false << true;
    QTest::newRow("output drains in time")
        << true << QByteArray("XY") << 100 << QList<Answer>{} << false << true;
    QTest::newRow("never drains: Abort keeps the program")
        << true << QByteArray("X") << -1 << QList<Answer>{Answer::Abort} << false << false;
    QTest::newRow("never drains: Retry, then Ignore")
        << true << QByteArray("X") << -1 << QList<Answer>{Answer::Retry, Answer::Ignore} << false
        << true;
    QTest::newRow("never drains, a stop signal: ends after the wait, asking nothing")
        << true << QByteArray("X") << -1 << QList<Answer>{} << true << true;
}

// Exit lets pending output drain, asking "Data cannot be sent" each time its deadline passes;
// Abort keeps the program running with the line open and the output still pending.
void TestStartUpShutDown::shutDown() {
    QFETCH(bool, open);
    QFETCH(QByteArray, pending);
    QFETCH(int, drainsAfterMs);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, signal);
    QFETCH(bool, ended);
    SessionFixture f(open);
    int ends = 0;
    // Replaces the real program end with a counter, so the test can see whether, and how often,
    // the end was reached.
    f.session.setProgramEnder([&] { ++ends; });
    // With a one-second deadline, a line that never drains is asked about roughly every second.
    f.session.shutDown().setDeadlineSeconds(1);
    if (!pending.isEmpty()) {
        // Stalling the wire keeps the sent text pending in the terminal.
        f.wire.stallOutput(true);
        f.terminal.sendText(QString::fromLatin1(pending));
    }
    if (drainsAfterMs >= 0)
        QTimer::singleShot(drainsAfterMs, &f.wire, [&] { f.wire.stallOutput(false); });
    for (Answer a : answers)
        f.prompter.answers << a;
    if (signal)
        f.session.endBySignal();
    else
        f.session.exit();

    QCOMPARE(ends, ended ? 1 : 0);
    QCOMPARE(f.session.ended(), ended);
    // Exactly one question for each queued answer: a missing or extra question fails here.
    QCOMPARE(f.prompter.messages.size(), answers.size());
    for (const auto& asked : f.prompter.messages) {
        QCOMPARE(asked.text, QStringLiteral("Data cannot be sent"));
        QCOMPARE(asked.buttons, Prompter::Buttons::AbortRetryIgnore);
        QCOMPARE(asked.icon, Prompter::Icon::Question);
    }
    // The line is still open only when it was opened and Abort kept the program running.
    QCOMPARE(f.wire.isOpen(), open && !ended);
    if (drainsAfterMs >= 0)
        QCOMPARE(f.wire.sent(), pending); // all of it left before the line closed
    else if (!ended)
        QVERIFY(f.terminal.pendingOutput() > 0);
}

QTEST_GUILESS_MAIN(TestStartUpShutDown)
#include "tst_startup_shutdown.moc"
