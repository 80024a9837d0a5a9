#include "GarbleWatch.h"
#include "SessionFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Garbage as a receiver at another speed makes it of the instrument's prompt.
const QByteArray Garbage("\xe6\x80\x98\x80\x98\x66\x98\x18\x66\x66\xf8\x18\xf8");
const QByteArray Prompt("\r\nZORV> ");

} // namespace

// The session's watch for a wrong line speed, on an in-memory line: what is told, where, and
// how often.
class TestGarbleWatch : public QObject {
    Q_OBJECT
private slots:
    void theMessage();
    void told_data();
    void told();
    void statusPanel();
};

void TestGarbleWatch::theMessage() {
    QCOMPARE(GarbleWatch::message(*LineSettings::parse(QStringLiteral("19200,n,8,1"))),
             QStringLiteral("What arrives looks garbled: is the line speed right? The line is at "
                            "19200,n,8,1; the instrument's console speaks 9600,n,8,1."));
}

// Each step: "rx:" and bytes the instrument sends (named: garbage, prompt, noise, text64),
// "speed:" and a speed the line is switched to, "reconnect", "framing" (a framing error
// reported by the line).
void TestGarbleWatch::told_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("told"); // the line settings named, in order
    QTest::newRow("garbage after connect, told once")
        << QStringList{"rx:garbage", "rx:garbage", "rx:garbage"} << QStringList{"57600,n,8,1"};
    QTest::newRow("the prompt: nothing") << QStringList{"rx:prompt", "rx:prompt"} << QStringList{};
    QTest::newRow("a byte of noise, then the prompt")
        << QStringList{"rx:noise", "rx:prompt"} << QStringList{};
    QTest::newRow("a byte of noise alone") << QStringList{"rx:noise"} << QStringList{};
    QTest::newRow("again after a change of speed")
        << QStringList{"rx:garbage", "speed:19200", "rx:garbage"}
        << QStringList{"57600,n,8,1", "19200,n,8,1"};
    QTest::newRow("the right speed after being told")
        << QStringList{"rx:garbage", "speed:9600", "rx:prompt", "rx:prompt"}
        << QStringList{"57600,n,8,1"};
    QTest::newRow("again after connecting again")
        << QStringList{"rx:garbage", "reconnect", "rx:garbage"}
        << QStringList{"57600,n,8,1", "57600,n,8,1"};
    QTest::newRow("framing errors on a short answer")
        << QStringList{"rx:noise", "framing", "framing"} << QStringList{"57600,n,8,1"};
    QTest::newRow("one framing error on a clean answer")
        << QStringList{"rx:prompt", "framing"} << QStringList{};
    QTest::newRow("settled by clean text: later noise is not judged")
        << QStringList{"rx:text64", "rx:garbage", "rx:garbage"} << QStringList{};
    QTest::newRow("judged again once the speed changes")
        << QStringList{"rx:text64", "speed:19200", "rx:garbage"} << QStringList{"19200,n,8,1"};
}

void TestGarbleWatch::told() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, told);
    const QHash<QString, QByteArray> named = {
        {QStringLiteral("garbage"), Garbage},
        {QStringLiteral("prompt"), Prompt},
        {QStringLiteral("noise"), QByteArray(1, '\0')},
        {QStringLiteral("text64"), QByteArray(62, 'A') + "\r\n"},
    };
    SessionFixture f;
    QSignalSpy spy(&f.session.garbleWatch(), &GarbleWatch::garbled);
    QStringList expected;
    for (const QString& settings : told)
        expected << GarbleWatch::message(*LineSettings::parse(settings));
    for (const QString& step : steps) {
        if (step.startsWith(QStringLiteral("rx:"))) {
            f.wire.receive(named.value(step.mid(3)));
        } else if (step.startsWith(QStringLiteral("speed:"))) {
            f.terminal.switchLineSettings(step.mid(6) + QStringLiteral(",n,8,1"));
        } else if (step == QStringLiteral("reconnect")) {
            f.session.toggleConnection();
            f.session.toggleConnection();
            QVERIFY(f.terminal.isOpen());
        } else if (step == QStringLiteral("framing")) {
            f.wire.lineEvent(LineEvent::FramingError);
        }
        QCoreApplication::processEvents(); // line events come through the event loop
    }
    QStringList emitted;
    for (const QList<QVariant>& args : spy)
        emitted << args.at(0).toString();
    QCOMPARE(emitted, expected);
    // Each told in the terminal, and the last one is in the Status panel.
    const QString screen = f.terminal.screenText();
    for (const QString& message : expected)
        QVERIFY2(screen.contains(message), qPrintable(screen));
    QCOMPARE(screen.count(QStringLiteral("What arrives looks garbled")), expected.size());
    if (!expected.isEmpty())
        QVERIFY(f.view.log.contains(QStringLiteral("status:") + expected.last()));
    else
        QVERIFY(!f.view.log.join(QLatin1Char('\n')).contains(QStringLiteral("garbled")));
    // Nothing was changed for the user: the line is where the steps put it.
    QVERIFY(f.terminal.isOpen());
}

// Garbage in answer to the connect sequence: the Status panel says so once the connection is
// shown, and no longer once the speed has changed.
void TestGarbleWatch::statusPanel() {
    SessionFixture f(false);
    QObject::connect(&f.wire, &MemoryWire::written, &f.wire, [&](const QByteArray& bytes) {
        if (bytes.contains('\r'))
            f.wire.receive(Garbage);
    });
    f.session.toggleConnection();
    QVERIFY(f.terminal.isOpen());
    const QString told = GarbleWatch::message(f.terminal.lineSettings());
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: ") + told);
    QCOMPARE(f.terminal.screenText().count(told), 1);
    f.terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
    QCOMPARE(f.view.panels.status, QStringLiteral("Status: COM1"));
}

QTEST_MAIN(TestGarbleWatch)
#include "tst_garblewatch.moc"
