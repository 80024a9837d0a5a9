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
        if (e->type() >= QEvent::User) {
            ++calls;
            throw TerminalError(TerminalError::PortNotOpen,
                                QStringLiteral("failure %1").arg(e->type() - QEvent::User));
        }
        return QObject::event(e);
    }
};

namespace {

void fail(Failing& failing, int which) {
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::Type(QEvent::User + which)));
}

// Runs the event loop until three timer ticks have passed.
bool runBriefly(ZorvApplication& app) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            app.quit();
    });
    timer.start(10);
    return app.exec() == 0 && ticks == 3;
}

bool check(bool ok, const ScriptedPrompter& prompter, const char* what) {
    if (!ok)
        qWarning("%s: shown %s", what, qPrintable(prompter.texts().join(QStringLiteral(", "))));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    ZorvApplication app(argc, argv);
    bool ok = true;
    {
        // Each failure in turn, the same one twice when its box has closed in between.
        ScriptedPrompter prompter;
        app.setPrompter(&prompter);
        Failing failing;
        fail(failing, 0);
        fail(failing, 0);
        bool shown = runBriefly(app) && failing.calls == 2 && prompter.messages.size() == 2;
        for (const auto& m : prompter.messages)
            shown = shown && m.text == QStringLiteral("failure 0") &&
                    m.icon == Prompter::Icon::Warning && m.buttons == Prompter::Buttons::Ok;
        ok = check(shown, prompter, "one after another") && ok;
    }
    {
        // While the first box is open (its own event loop runs), a different failure waits
        // for it to close and the same one again is not shown twice over.
        ScriptedPrompter prompter;
        app.setPrompter(&prompter);
        Failing failing;
        prompter.whileShown = [&](const ScriptedPrompter::Asked& asked) {
            if (asked.text != QStringLiteral("failure 1"))
                return;
            fail(failing, 1);
            fail(failing, 2);
            fail(failing, 2);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        fail(failing, 1);
        const bool shown = runBriefly(app) && failing.calls == 4 &&
                           prompter.texts() == QStringList{QStringLiteral("failure 1"),
                                                           QStringLiteral("failure 2")};
        ok = check(shown, prompter, "while a box is open") && ok;
    }
    app.setPrompter(nullptr);
    return ok ? 0 : 1;
}
