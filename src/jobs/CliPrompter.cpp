#include "CliPrompter.h"

Prompter::Answer CliPrompter::message(const QString& text, Buttons buttons, Icon icon,
                                      const QString&) {
    if (m_listener)
        m_listener(text, buttons, icon);
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: // a line error: go on, as the window's default button does
        return Answer::Ok;
    case Buttons::YesNo: // nothing a job asks: the question's cautious answer
    case Buttons::YesNoDefaultNo:
        return Answer::No;
    case Buttons::YesNoCancel: // "Replace existing file - …?"
        return m_force ? Answer::Yes : Answer::Cancel;
    case Buttons::AbortRetryIgnore: // output that cannot leave at the end: the job ends anyway
        return Answer::Ignore;
    }
    return Answer::Cancel;
}

std::optional<QString> CliPrompter::openFile(const FileRequest&) {
    if (m_file.isEmpty())
        return std::nullopt;
    return m_file;
}

std::optional<QString> CliPrompter::saveFile(const FileRequest& request) {
    return openFile(request);
}
