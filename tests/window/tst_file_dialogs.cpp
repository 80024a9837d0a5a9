// The file dialogs as a GNOME-family desktop shows them: under a real X server with Qt's GTK
// platform theme (QT_QPA_PLATFORMTHEME=gtk3), where an open-mode dialog would otherwise be
// GTK's Open dialog, without a name field. Run under xvfb-run with the xcb platform.
#include "FakeClock.h"
#include "MemoryWire.h"
#include "QtPrompter.h"
#include "Session.h"
#include "SessionWindow.h"
#include "TestFiles.h"
#include "ZorvApplication.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Acts on the next modal window to open (a dialog runs its own event loop, so the test acts
// from a timer, owned by `owner` so that it ends with the test). Every act closes the window
// it was given, whatever it finds.
void onNextModal(QObject* owner, QPointer<QWidget> previous, std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == previous)
            return;
        poll->stop();
        act(modal);
    });
    poll->start();
}

// What the name dialog showed, and what the test then did in it.
struct Seen {
    bool fileDialog = false;
    bool ownDialog = false; // Qt's own widgets, on screen, not the desktop's dialog
    QString title;
    QString proposed; // the name field as the dialog came up
    QString question; // the program's own question after it, if any
};

// Types `name` into the dialog's name field, in `folder`, and presses Enter.
void nameIn(QWidget* modal, const QString& folder, const QString& name, Seen& seen) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    seen.fileDialog = dialog != nullptr;
    if (!dialog) {
        modal->close();
        return;
    }
    seen.title = dialog->windowTitle();
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog) &&
                     !dialog->testAttribute(Qt::WA_DontShowOnScreen) && field &&
                     QTest::qWaitForWindowExposed(dialog) && field->isVisible();
    if (!seen.ownDialog) {
        dialog->reject();
        return;
    }
    seen.proposed = field->text();
    dialog->setDirectory(folder); // as the user goes to the folder
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    // Enter; a second one when the first only took the completer's offer of the same name.
    // On a loaded machine the window may not have the focus yet: then the field takes it.
    for (int i = 0; i < 2 && dialog->isVisible(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : field, Qt::Key_Return);
    }
    if (dialog->isVisible()) // the name was not taken: leave, the checks will tell
        dialog->reject();
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nameField_data();
    void nameField();
    void listsOpenExistingFilesOnly();

private:
    struct Bench {
        MemoryWire wire;
        QtPrompter prompter;
        FakeClock clock;
        Session session{prompter, clock, wire.factory()};
        SessionWindow window{session};
        Bench() {
            prompter.setParentWidget(&window);
            session.setProgramEnder([] {});
            window.show();
            session.port().open();
            wire.clearSent();
        }
    };
};

void TestFileDialogs::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The theme must really be in use, or this test would try nothing a desktop shows.
    QCOMPARE(qgetenv("QT_QPA_PLATFORMTHEME"), QByteArray("gtk3"));
    QVERIFY2(test_files::readAll(QStringLiteral("/proc/self/maps")).contains("libqgtk3.so"),
             "Qt's GTK platform theme (qt6-gtk-platformtheme) did not load");
}

void TestFileDialogs::nameField_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<bool>("existing"); // the typed name names a file that is there
    QTest::newRow("Open Log File") << "openLog"
                                   << "data.DAT" << false;
    QTest::newRow("Open Log File, a file that is there: the program's own question")
        << "openLog"
        << "data.DAT" << true;
    QTest::newRow("Save Text Data") << "saveText"
                                    << "data.DAT" << false;
    QTest::newRow("Transfer Data") << "transfer"
                                   << "data.DATX" << false;
    QTest::newRow("Transfer Data, a file that is there: the program's own question")
        << "transfer"
        << "data.DATX" << true;
    QTest::newRow("XModemDataTransfer") << "receive"
                                        << "data.DATX" << false;
    QTest::newRow("XModemDataTransfer, a file that is there: the dialog's own question")
        << "receive"
        << "data.DATX" << true;
}

// The proposed name in a name field, a new name typed there taken, and the capture (or the
// download) goes into it.
void TestFileDialogs::nameField() {
    QFETCH(QString, action);
    QFETCH(QString, proposed);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString typed = QStringLiteral("station 7.DAT");
    const QString target = dir.filePath(typed);
    if (existing)
        QVERIFY(test_files::writeFile(target, "old"));

    Bench b;
    Seen seen;
    QObject pollers;
    const auto nameThenAnswer = [&](QWidget* modal) {
        // Nothing but a question about replacing may follow: answer it Yes.
        onNextModal(&pollers, modal, [&](QWidget* next) {
            auto* box = qobject_cast<QMessageBox*>(next);
            seen.question = box ? box->text() : next->windowTitle();
            if (box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
            else
                next->close();
        });
        nameIn(modal, dir.path(), typed, seen);
    };
    const bool receive = action == u"receive";
    if (receive) // the tool first shows the line's state in a message
        onNextModal(&pollers, nullptr, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box && box->button(QMessageBox::Ok));
            onNextModal(&pollers, modal, nameThenAnswer);
            box->button(QMessageBox::Ok)->click();
        });
    else
        onNextModal(&pollers, nullptr, nameThenAnswer);
    if (action == u"openLog")
        b.session.capture().openLogFile();
    else if (action == u"saveText")
        b.session.capture().saveTextData();
    else if (receive)
        b.session.downloadActions().receiveFileByHand();
    else
        b.session.downloadActions().transferData();

    QVERIFY(seen.fileDialog);
    QVERIFY2(seen.ownDialog, "the dialog has no name field on screen");
    QCOMPARE(seen.title, receive ? QStringLiteral("Receive a File by XMODEM-1K")
                                 : QStringLiteral("Save Sensor Data to File"));
    QCOMPARE(seen.proposed, proposed);
    if (receive) {
        // Qt's own dialog asks before a file is replaced.
        QCOMPARE(seen.question.contains(QStringLiteral("already exists")), existing);
        QVERIFY(b.session.terminal().receiving());
        b.session.terminal().cancelReceive();
        return;
    }
    const bool capture = action != u"transfer";
    QCOMPARE(seen.question,
             existing ? QStringLiteral("Replace existing file - ") + target + QStringLiteral("?")
                      : QString());
    if (!capture) {
        QCOMPARE(b.session.download().file(), target);
        QVERIFY(b.session.download().armed());
        QCOMPARE(b.wire.sent(), QByteArray("READ.DATA\r"));
        return;
    }
    QCOMPARE(b.session.capture().path(), target);
    QCOMPARE(b.window.windowTitle(), QStringLiteral("ZORV Terminal Session - ") + typed);
    if (action == u"saveText")
        QCOMPARE(b.wire.sent(), QByteArray("TEXT.DUMP\r"));
    b.wire.receive("STATION 7\r\n");
    QCOMPARE(test_files::readAll(target), QByteArray("STATION 7\r\n"));
}

// Transmit Text File takes existing files only: there the desktop's own Open dialog is right.
// That it shows here also tells that the theme's dialogs are in play in this test.
void TestFileDialogs::listsOpenExistingFilesOnly() {
    Bench b;
    bool asked = false;
    bool desktops = false;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QObject pollers;
    onNextModal(&pollers, nullptr, [&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            asked = true;
            mode = dialog->fileMode();
            // Qt keeps its own widgets off the screen while the desktop's dialog shows.
            desktops = dialog->testAttribute(Qt::WA_DontShowOnScreen);
            dialog->reject();
        } else {
            modal->close();
        }
    });
    b.session.textSender().transmit();
    QVERIFY(asked);
    QVERIFY2(desktops, "not GTK's own dialog: the theme is not in use");
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QVERIFY(b.wire.sent().isEmpty());
}

int main(int argc, char** argv) {
    ZorvApplication app(argc, argv); // names the application as the program does
    TestFileDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_dialogs.moc"
