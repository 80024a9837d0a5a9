#pragma once

#include <QString>
#include <optional>

// Everything that asks the user something goes through this, so that tests can answer
// from a script and record what was asked.
class Prompter {
public:
    enum class Icon { None, Warning, Question, Information };
    // The first button is the default one (Enter), but for YesNoDefaultNo: a question whose
    // Yes gives something up.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel, AbortRetryIgnore };
    enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

    struct FileRequest {
        QString title;
        QString filter;   // "Log Files (*.DAT)|*.dat|All Files (*.*)|*.*"
        QString fileName; // proposed name
        // Only an existing file may be chosen, named as it is; otherwise the dialog shows the
        // proposed name in a name field on every desktop, any name is taken without a
        // question about replacing, and one typed without an extension gets the dialog's
        // default one.
        bool mustExist = false;
    };

    virtual ~Prompter() = default;
    // An empty title means the application title.
    virtual Answer message(const QString& text, Buttons buttons, Icon icon,
                           const QString& title = QString()) = 0;
    // The full path chosen, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    // A file to save into, in a save dialog with a name field that asks before a file is
    // replaced; nothing when the user cancelled.
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    virtual void beep() = 0;
};
