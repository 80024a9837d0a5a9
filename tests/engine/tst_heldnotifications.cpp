#include "HeldNotifications.h"

#include <QCoreApplication>
#include <QMap>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {
// Plays a script on a queue of notifications. Tokens, separated by spaces:
//   a … z     notify that letter        +a        queue it without delivering
//   ( )       begin / end a hold        deliver   deliverIfIdle()
//   schedule  scheduleDelivery()        loop      let the event loop run once
//   |         mark the log              throw     fail (inside a handler)
// A notification that runs writes its letter into the log; one with a handler script writes
// what that script does between braces after it. A failure that reaches the script writes '!'.
class Player {
public:
    Player(HeldNotifications& held, const QString& handlers) : m_held(held) {
        for (const QString& h : handlers.split(u';', Qt::SkipEmptyParts)) {
            const QString handler = h.trimmed();
            m_handlers.insert(handler.at(0), handler.mid(2));
        }
    }

    void play(const QString& script) {
        for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
            try {
                step(token);
            } catch (const std::runtime_error&) {
                m_log += u'!';
            }
        }
    }

    QString log() const { return m_log; }
    bool ranWhileHeld() const { return m_ranWhileHeld; }

private:
    void step(const QString& token) {
        if (token == u"(")
            m_holds.push_back(std::make_unique<HeldNotifications::Hold>(m_held));
        else if (token == u")")
            m_holds.pop_back();
        else if (token == u"|")
            m_log += u'|';
        else if (token == u"deliver")
            m_held.deliverIfIdle();
        else if (token == u"schedule")
            m_held.scheduleDelivery();
        else if (token == u"loop")
            QCoreApplication::processEvents();
        else if (token == u"throw")
            throw std::runtime_error("handler failed");
        else if (token.startsWith(u'+'))
            m_held.queue(notification(token.at(1)));
        else
            m_held.notify(notification(token.at(0)));
    }

    HeldNotifications::Notification notification(QChar name) {
        return [this, name] {
            m_ranWhileHeld = m_ranWhileHeld || m_held.held();
            m_log += name;
            const QString script = m_handlers.value(name);
            if (script.isEmpty())
                return;
            m_log += u'{';
            // The handler's holds end with it, also when it fails, as a pause's would.
            struct EndHolds {
                std::vector<std::unique_ptr<HeldNotifications::Hold>>& holds;
                size_t before;
                ~EndHolds() { holds.resize(before); }
            } endHolds{m_holds, m_holds.size()};
            for (const QString& token : script.split(u' ', Qt::SkipEmptyParts))
                step(token);
            m_log += u'}';
        };
    }

    HeldNotifications& m_held;
    QMap<QChar, QString> m_handlers;
    std::vector<std::unique_ptr<HeldNotifications::Hold>> m_holds;
    QString m_log;
    bool m_ranWhileHeld = false;
};
} // namespace

// When the engine's notifications run: at once, or held while a pause runs and delivered from
// the event loop after it; never nested inside a pause, none lost when a handler fails.
class TestHeldNotifications : public QObject {
    Q_OBJECT
private slots:
    void delivery_data();
    void delivery();
    void handlerDeletingTheQueue();
};

namespace {
void row(const char* name, const QString& handlers, const QString& script, const QString& log) {
    QTest::newRow(name) << handlers << script << log;
}
} // namespace

void TestHeldNotifications::delivery_data() {
    QTest::addColumn<QString>("handlers"); // "a=script; b=script"
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("log");
    row("nothing held: at once, in order", {}, "a b", "ab");
    row("held: not at the hold's end, from the event loop", {}, "( a | ) | loop", "||a");
    row("nested holds: only the outermost end releases", {}, "( ( a ) loop | ) | loop", "||a");
    row("order kept across a hold", {}, "( a b ) loop c", "abc");
    row("queued: waits until asked", {}, "+a +b | deliver", "|ab");
    row("a new one brings those queued before it", {}, "+a b", "ab");
    row("queued and scheduled: from the event loop", {}, "+a schedule | loop", "|a");
    row("asked for while held: still held", {}, "( +a deliver | ) loop", "|a");
    row("a delivery due during a hold waits for its end", {}, "+a schedule ( loop | ) | loop",
        "||a");
    row("a handler's pause: what came meanwhile runs after the handler", "a=( b | )", "a |",
        "a{|}b|");
    row("a handler's message box is no hold: runs at once, nested", "a=| b |", "a", "a{|b|}");
    row("a handler fails: the rest comes from the event loop, then as before", "x=throw",
        "+x +b deliver | loop | c", "x{!|b|c");
    row("a handler fails inside its pause: the hold ends, the rest comes later", "x=( b throw )",
        "x | loop", "x{!|b");
}

void TestHeldNotifications::delivery() {
    QFETCH(QString, handlers);
    QFETCH(QString, script);
    QFETCH(QString, log);
    HeldNotifications held;
    Player player(held, handlers);
    player.play(script);
    QCOMPARE(player.log(), log);
    QVERIFY(!player.ranWhileHeld());
}

// A handler may delete the engine and with it the queue: what was behind it never runs.
void TestHeldNotifications::handlerDeletingTheQueue() {
    auto* held = new HeldNotifications;
    QString log;
    held->queue([&] {
        log += u'a';
        delete held;
    });
    held->queue([&] { log += u'b'; });
    held->deliverIfIdle();
    QCOMPARE(log, QStringLiteral("a"));
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringLiteral("a"));
}

QTEST_GUILESS_MAIN(TestHeldNotifications)
#include "tst_heldnotifications.moc"
