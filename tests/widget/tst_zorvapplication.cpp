/*
 * Runs the application's event loop with an object whose handler throws a TerminalError on each
 * user event. It checks that ZorvApplication catches every throw at the loop and shows its text
 * once through the scripted prompter, as a warning with only OK. It also checks that the loop
 * keeps running: two events are posted before exec, and a 10 ms timer quits on its third tick,
 * which needs the loop to survive both throws. A mismatch prints the counts and returns 1.
 */
#include "ScriptedPrompter.h"
#include "TerminalError.h"
#include "ZorvApplication.h"

#include <QTest>
#include <QTimer>

// A failure of the control that reaches the event loop is shown once and the program goes on.
class Failing : public QObject {
public:
    int calls = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++calls;
            throw TerminalError(TerminalError::PortNotOpen, QStringLiteral("COM1 is not open"));
        }
        return QObject::event(e);
    }
};

int main(int argc, char** argv) {
    ZorvApplication app(argc, argv);
    ScriptedPrompter prompter;
    app.setPrompter(&prompter);
    Failing failing;

    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            app.quit();
    });
    timer.start(10);
    const int rc = app.exec();

    bool ok = rc == 0 && failing.calls == 2 && ticks == 3 && prompter.messages.size() == 2;
    for (const auto& m : prompter.messages)
        ok = ok && m.text == QStringLiteral("COM1 is not open") &&
             m.icon == Prompter::Icon::Warning && m.buttons == Prompter::Buttons::Ok;
    if (!ok) {
        qWarning("failures: %d, ticks: %d, messages: %lld", failing.calls, ticks,
                 qlonglong(prompter.messages.size()));
        return 1;
    }
    return 0;
}
