#include "Clock.h"
#include "QtPrompter.h"
#include "Session.h"
#include "SessionWindow.h"
#include "StopSignals.h"
#include "ZorvApplication.h"

#include <QCoreApplication>
#include <cstdio>

// The session window, in a module of its own that the program loads only to open it: the jobs
// of the command line then run without the widget and GUI libraries in the process. The module
// is given what it needs of the command line: COM1's device for this run comes as `port`.
extern "C" Q_DECL_EXPORT int zorvTerminalWindow(int* argc, char** argv, const char* port) {
    ZorvApplication app(*argc, argv);
    // Lets a Wayland desktop find the menu entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("zorv-terminal"));
    QtPrompter prompter;
    SystemClock clock;
    Session session(prompter, clock);
    session.port().setRunDevice(port ? QString::fromUtf8(port) : QString());
    session.setProgramEnder([] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    SessionWindow window(session);
    prompter.setParentWidget(&window);
    // A log-out (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C ends the program as Exit does,
    // asking nothing; a download on the line is left at the instrument's console first.
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopAsked, &session, &Session::endBySignal);
    QObject::connect(&stop, &StopSignals::stopNowAsked, &session, &Session::endNow);
    // Where a download's blocks were kept, also for whoever started the program.
    QObject::connect(&session, &Session::closingNote, [](const QString& note) {
        std::fprintf(stderr, "zorv-terminal: %s\n", note.toLocal8Bit().constData());
    });
    app.setPrompter(&prompter);
    window.load();
    window.show();
    return app.exec();
}
