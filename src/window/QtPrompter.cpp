#include "QtPrompter.h"

#include "AppSettings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton escape;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // else the first
};

// The first button is the default one, as the platform's own message boxes have it.
ButtonSet buttonSet(Prompter::Buttons buttons) {
    using B = QMessageBox;
    switch (buttons) {
    case Prompter::Buttons::OkCancel:
        return {{B::Ok, B::Cancel}, B::Cancel};
    case Prompter::Buttons::YesNo:
        return {{B::Yes, B::No}, B::No};
    case Prompter::Buttons::YesNoDefaultNo:
        return {{B::Yes, B::No}, B::No, B::No};
    case Prompter::Buttons::YesNoCancel:
        return {{B::Yes, B::No, B::Cancel}, B::Cancel};
    case Prompter::Buttons::AbortRetryIgnore:
        return {{B::Abort, B::Retry, B::Ignore}, B::NoButton};
    case Prompter::Buttons::Ok:
        break;
    }
    return {{B::Ok}, B::Ok};
}

Prompter::Answer answerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return Prompter::Answer::Cancel;
    case QMessageBox::Yes:
        return Prompter::Answer::Yes;
    case QMessageBox::No:
        return Prompter::Answer::No;
    case QMessageBox::Abort:
        return Prompter::Answer::Abort;
    case QMessageBox::Retry:
        return Prompter::Answer::Retry;
    case QMessageBox::Ignore:
        return Prompter::Answer::Ignore;
    default:
        return Prompter::Answer::Ok;
    }
}

} // namespace

Prompter::Answer QtPrompter::message(const QString& text, Buttons buttons, Icon icon,
                                     const QString& title) {
    QMessageBox box(m_parent);
    box.setWindowTitle(title.isEmpty() ? AppSettings::Name : title);
    box.setText(text);
    box.setIcon(boxIcon(icon));
    const ButtonSet set = buttonSet(buttons);
    for (auto b : set.buttons)
        box.addButton(b);
    box.setDefaultButton(set.defaultButton != QMessageBox::NoButton ? set.defaultButton
                                                                    : set.buttons.first());
    if (set.escape != QMessageBox::NoButton)
        box.setEscapeButton(set.escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) // closed without a button where no button answers Escape
        return answerOf(set.buttons.first());
    return answerOf(box.standardButton(clicked));
}

QStringList QtPrompter::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString label = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(u';', u' ');
        // The dialog filters by the patterns in the label's own brackets, ignoring case;
        // a label without any gets the patterns behind it.
        if (label.contains(u'('))
            out << label;
        else
            out << label + QStringLiteral(" (") + pattern + u')';
    }
    return out;
}

std::optional<QString> QtPrompter::openFile(const FileRequest& request) {
    QFileDialog dialog(m_parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(nameFilters(request.filter));
    if (request.mustExist) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile); // a file that does not exist yet may be named
        dialog.setDefaultSuffix(DefaultExtension);
        // Qt's own dialog: a desktop's native open dialog (GTK's, under GNOME, Cinnamon, MATE
        // and XFCE) has no name field and takes existing files only, and its save dialog asks
        // about replacing where the program asks its own question.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    }
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtPrompter::saveFile(const FileRequest& request) {
    QFileDialog dialog(m_parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters(request.filter));
    // Qt's own dialog, as every other file dialog of the program that takes a new name: the
    // same on every desktop, and it asks before a file is replaced.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void QtPrompter::beep() {
    QApplication::beep();
}
