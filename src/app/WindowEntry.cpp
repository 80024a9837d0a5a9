#include "Clock.h"
#include "QtPrompter.h"
#include "Session.h"
#include "SessionWindow.h"
#include "ZorvApplication.h"

#include <QCoreApplication>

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
    app.setPrompter(&prompter);
    window.load();
    window.show();
    return app.exec();
}
