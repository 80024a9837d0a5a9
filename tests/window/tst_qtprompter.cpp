/*
 * Checks what QtPrompter puts on screen and what it returns, by letting each blocking call run its
 * own modal loop. A zero-delay timer queued before the call fires inside that loop. Its lambda
 * finds the active modal widget and records its title, text, icon, buttons and default. It then
 * clicks a button or accepts the dialog so the call returns. message_data pairs each Prompter
 * button set, icon and title with the standard buttons expected, the one pressed and the answer
 * that press must give.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// addColumn and QFETCH need a declared metatype, so without these the Prompter enums could not be
// table columns.
Q_DECLARE_METATYPE(Prompter::Buttons)
Q_DECLARE_METATYPE(Prompter::Icon)
Q_DECLARE_METATYPE(Prompter::Answer)

// The real prompter: what the user sees (title, text, icon, buttons, default) and what
// each button answers.
class TestQtPrompter : public QObject {
    Q_OBJECT
private slots:
    void message_data();
    void message();
    void nameFilters();
    void fileDialog_data();
    void fileDialog();
};

void TestQtPrompter::message_data() {
    QTest::addColumn<Prompter::Buttons>("buttons");
    QTest::addColumn<Prompter::Icon>("icon");
    QTest::addColumn<QString>("title");
    // The first entry of shown is the expected default button, and message() relies on that order;
    // the rest may be in any order.
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("press");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<QString>("shownTitle");
    using B = QMessageBox;
    using P = Prompter;
    // Rows that pass an empty title expect the box to show this application title instead, while
    // the last row passes its own title and expects it unchanged.
    const QString app = QStringLiteral("ZORV Terminal Session");
    QTest::newRow("OK, no icon, application title")
        << P::Buttons::Ok << P::Icon::None << QString() << QList<int>{B::Ok} << int(B::Ok)
        << P::Answer::Ok << app;
    QTest::newRow("warning") << P::Buttons::Ok << P::Icon::Warning << QString() << QList<int>{B::Ok}
                             << int(B::Ok) << P::Answer::Ok << app;
    QTest::newRow("drain wait: Abort")
        << P::Buttons::AbortRetryIgnore << P::Icon::Question << QString()
        << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Abort) << P::Answer::Abort << app;
    QTest::newRow("drain wait: Retry")
        << P::Buttons::AbortRetryIgnore << P::Icon::Question << QString()
        << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Retry) << P::Answer::Retry << app;
    QTest::newRow("drain wait: Ignore")
        << P::Buttons::AbortRetryIgnore << P::Icon::Question << QString()
        << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Ignore) << P::Answer::Ignore << app;
    QTest::newRow("replace: No") << P::Buttons::YesNoCancel << P::Icon::Question << QString()
                                 << QList<int>{B::Yes, B::No, B::Cancel} << int(B::No)
                                 << P::Answer::No << app;
    QTest::newRow("question: No") << P::Buttons::YesNo << P::Icon::Question << QString()
                                  << QList<int>{B::Yes, B::No} << int(B::No) << P::Answer::No
                                  << app;
    // A question whose Yes gives something up: No is the default button (listed first here).
    QTest::newRow("giving up: Yes, No the default")
        << P::Buttons::YesNoDefaultNo << P::Icon::Question << QString()
        << QList<int>{B::No, B::Yes} << int(B::Yes) << P::Answer::Yes << app;
    QTest::newRow("alert with its own title: Cancel")
        << P::Buttons::OkCancel << P::Icon::None
        << QStringLiteral("Click Cancel to quit, OK to ignore.") << QList<int>{B::Ok, B::Cancel}
        << int(B::Cancel) << P::Answer::Cancel
        << QStringLiteral("Click Cancel to quit, OK to ignore.");
}

void TestQtPrompter::message() {
    QFETCH(Prompter::Buttons, buttons);
    QFETCH(Prompter::Icon, icon);
    QFETCH(QString, title);
    QFETCH(QList<int>, shown);
    QFETCH(int, press);
    QFETCH(Prompter::Answer, answer);
    QFETCH(QString, shownTitle);

    // Indexed by int(icon), so the entries must follow the enumerator order of Prompter::Icon:
    // None maps to NoIcon, Warning to Warning, and Question to Question.
    const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning,
                                       QMessageBox::Question, QMessageBox::Information};
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QList<int> seenButtons;
    int seenDefault = 0;
    // The zero-delay shot runs only after message() has entered the box's modal loop, so the box
    // already exists; without it message() would block with nobody to press a button. A failed
    // QVERIFY here only leaves the lambda, and the test then fails on the comparisons below.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seenButtons << int(box->standardButton(b));
        seenDefault = int(box->standardButton(box->defaultButton()));
        // Clicking the button named by press closes the box, and message() returns the answer for
        // that button, e.g. Retry in the drain wait rows.
        box->button(QMessageBox::StandardButton(press))->click();
    });
    QtPrompter prompter;
    const Prompter::Answer got =
        prompter.message(QStringLiteral("Data cannot be sent"), buttons, icon, title);
    QCOMPARE(got, answer);
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenText, QStringLiteral("Data cannot be sent"));
    QCOMPARE(seenIcon, icons[int(icon)]);
    QCOMPARE(seenDefault, shown.first()); // the default button is listed first
    // Button order in a QMessageBox follows the platform's layout rules, so only the sets are
    // compared after sorting; the default was already checked above.
    std::sort(seenButtons.begin(), seenButtons.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(seenButtons, shown);
}

void TestQtPrompter::nameFilters() {
    // Each description|pattern pair gives one Qt filter: a description that already has its
    // pattern in parentheses is kept as it is, while "Data|*.datX" gets its pattern added as "Data
    // (*.datX)".
    QCOMPARE(QtPrompter::nameFilters(QStringLiteral("Log Files (*.DAT)|*.dat|All Files (*.*)|*.*")),
             (QStringList{QStringLiteral("Log Files (*.DAT)"), QStringLiteral("All Files (*.*)")}));
    QCOMPARE(QtPrompter::nameFilters(QStringLiteral("Data|*.datX")),
             QStringList{QStringLiteral("Data (*.datX)")});
}

void TestQtPrompter::fileDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    // A name that does not exist yet is accepted as it is: capture files are new files.
    QTest::newRow("new file") << "new.DAT"
                              << "new.DAT";
    // The dialog's default extension: a name typed without one gets ".LOG".
    QTest::newRow("no extension") << "capture"
                                  << "capture.LOG";
}

void TestQtPrompter::fileDialog() {
    QFETCH(QString, typed);
    // A fresh temporary directory, deleted with the test, so no typed name exists yet.
    QTemporaryDir dir;
    QString seenTitle;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seenTitle = dialog->windowTitle();
        dialog->setDirectory(dir.path());
        // The full path is selected, so the file name and directory compared below both come from
        // the dialog's own choice.
        dialog->selectFile(dir.filePath(typed));
        static_cast<QDialog*>(dialog)->accept();
    });
    QtPrompter prompter;
    const auto chosen =
        prompter.openFile({QStringLiteral("Save Sensor Data to File"),
                           QStringLiteral("Log Files (*.DAT)|*.dat"), QStringLiteral("data.DAT")});
    QCOMPARE(seenTitle, QStringLiteral("Save Sensor Data to File"));
    QVERIFY(chosen.has_value());
    // With the "no extension" row, "capture" comes back as "capture.LOG", so the default extension
    // is applied to the dialog's result.
    QTEST(QFileInfo(*chosen).fileName(), "chosen");
    QCOMPARE(QFileInfo(*chosen).path(), dir.path());
}

QTEST_MAIN(TestQtPrompter)
#include "tst_qtprompter.moc"
