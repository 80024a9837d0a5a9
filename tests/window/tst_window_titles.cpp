// Window titles as the window system shows them: under a real X server, the platform could
// add the application's name to every title. Run under xvfb-run with the xcb platform.
#include "DeploymentDialog.h"
#include "FakeClock.h"
#include "PropertiesDialog.h"
#include "QtPrompter.h"
#include "Session.h"
#include "SessionWindow.h"
#include "WakeWindow.h"
#include "ZorvApplication.h"

#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// The title the window manager is given: _NET_WM_NAME of the window.
QString shownTitle(QWidget& window) {
    // Asks xprop for the _NET_WM_NAME property of the window's native X id.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    // After 5 s without an answer, a marker string is returned, so any title comparison fails and
    // shows why.
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("(xprop did not answer)");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
    // Takes the text between the last pair of quotes at the end of the output: for
    // "_NET_WM_NAME(UTF8_STRING) = "ZORV Terminal Session"" it gives ZORV Terminal Session.
    // Without a match, the raw output is returned for the failure message.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= \"(.*)\"\\s*$")).match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

QString shownTitleOnceExposed(QWidget& window) {
    window.show();
    // The title is read only once the window is exposed; if it never is, the marker string fails
    // the comparison.
    if (!QTest::qWaitForWindowExposed(&window))
        return QStringLiteral("(never shown)");
    return shownTitle(window);
}

} // namespace

class TestWindowTitles : public QObject {
    Q_OBJECT
private slots:
    // xprop reads X properties, so every test here needs the xcb platform.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void windows();
    void messageBox();
};

void TestWindowTitles::windows() {
    QtPrompter prompter;
    FakeClock clock;
    Session session(prompter, clock);
    SessionWindow main(session);
    QCOMPARE(shownTitleOnceExposed(main), QStringLiteral("ZORV Terminal Session"));

    PropertiesDialog properties({QStringLiteral("COM1"), false, {}, {}}, prompter, &main);
    QCOMPARE(shownTitleOnceExposed(properties), QStringLiteral("CommPort Properties"));
    DeploymentParameters parameters;
    DeploymentDialog config(parameters, prompter, &main);
    QCOMPARE(shownTitleOnceExposed(config), QStringLiteral("Configure ZORV for Deployment"));
    WakeWindow wake(&main);
    QCOMPARE(shownTitleOnceExposed(wake), QStringLiteral("WAKE the Sleeping Sensor"));
}

void TestWindowTitles::messageBox() {
    QtPrompter prompter;
    QString seen;
    // A zero timer fires only inside a running event loop, here the one the message box runs while
    // prompter.message waits, so the lambda finds the box as the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box, seen stays empty and the final comparison fails.
        if (!box)
            return;
        if (QTest::qWaitForWindowExposed(box))
            seen = shownTitle(*box);
        // Accepting the box ends its loop, so prompter.message returns.
        box->accept();
    });
    prompter.message(QStringLiteral("Framing Error"), Prompter::Buttons::OkCancel,
                     Prompter::Icon::None, QStringLiteral("Click Cancel to quit, OK to ignore."));
    // The title shown is expected to be the message text, the fourth argument, not "Framing
    // Error".
    QCOMPARE(seen, QStringLiteral("Click Cancel to quit, OK to ignore."));
}

int main(int argc, char** argv) {
    // The application object must exist before qExec, since it sets the name the platform may add
    // to titles.
    ZorvApplication app(argc, argv); // names the application as the program does
    TestWindowTitles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_titles.moc"
