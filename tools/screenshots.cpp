// Makes the README's pictures: the session window connected to a (simulated) instrument after
// Show Status and during a download, the port properties dialog after the download and the
// deployment dialog, each as a PNG.
//
//     screenshots DEVICE OUTPUT_FOLDER
//
// Run by scripts/screenshots under Xvfb, with DEVICE the simulator's pseudo-terminal.
#include "Clock.h"
#include "DeploymentDialog.h"
#include "PropertiesDialog.h"
#include "QtPrompter.h"
#include "Session.h"
#include "SessionWindow.h"
#include "ZorvApplication.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void settle(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget& widget, const QString& path) {
    settle(300); // painted, fonts loaded
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The window's own questions, but the download's file is named here instead of in a dialog.
class ScreenshotPrompter : public QtPrompter {
public:
    QString downloadFile;
    std::optional<QString> openFile(const FileRequest&) override { return downloadFile; }
};

} // namespace

int main(int argc, char** argv) {
    ZorvApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshots DEVICE OUTPUT_FOLDER\n");
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));

    ScreenshotPrompter prompter;
    const QTemporaryDir downloads(QDir::tempPath() + QStringLiteral("/zorv-XXXXXX"));
    prompter.downloadFile = downloads.filePath(QStringLiteral("ZORV.DATX"));
    SystemClock clock;
    Session session(prompter, clock);
    session.port().setRunDevice(device);
    SessionWindow window(session);
    prompter.setParentWidget(&window);
    app.setPrompter(&prompter);
    window.load();
    window.show();
    settle(500);
    session.terminal().switchLineSettings(QStringLiteral("9600,n,8,1")); // the instrument's console
    session.toggleConnection();
    session.commands().showStatus();
    settle(1500); // the instrument's answer on the screen, the connect time ticking
    bool ok = save(window, out.filePath(QStringLiteral("main-window.png")));

    // A download some seconds in: the progress row has a rate and the time left.
    session.downloadActions().transferData();
    const QDeadlineTimer receiving(30'000);
    while (!session.terminal().receiving() && !receiving.hasExpired())
        settle(100);
    settle(6000);
    if (!session.terminal().receiving()) {
        std::fprintf(stderr, "the download did not start\n");
        ok = false;
    }
    ok = save(window, out.filePath(QStringLiteral("download.png"))) && ok;
    // Then Properties as a technician meets it after a download: the line back at 9600 baud.
    const QDeadlineTimer done(120'000);
    while ((session.terminal().receiving() || session.download().armed()) && !done.hasExpired())
        settle(200);
    settle(1000);

    PropertiesDialog properties(session.properties().dialogStart(), prompter, &window);
    properties.show();
    ok = save(properties, out.filePath(QStringLiteral("properties.png"))) && ok;
    properties.close();

    DeploymentDialog deployment(session.deployment(), prompter, &window);
    deployment.show();
    ok = save(deployment, out.filePath(QStringLiteral("deployment.png"))) && ok;
    deployment.close();

    session.setProgramEnder([] {});
    session.exit();
    return ok ? 0 : 1;
}
