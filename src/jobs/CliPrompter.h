#pragma once

#include "Prompter.h"

#include <functional>

// The prompter of a job on the command line: it never reads standard input. Files are the
// one the job names; the question whether to replace a file is answered by --force; the
// question at the end, whether to wait for output that cannot leave, by going on. Every
// message goes to the job, which may show it; what happened it learns from the procedures.
class CliPrompter : public Prompter {
public:
    using Listener = std::function<void(const QString& text, Buttons buttons, Icon icon)>;

    CliPrompter(const QString& file, bool force) : m_file(file), m_force(force) {}
    void setListener(Listener listener) { m_listener = std::move(listener); }

    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const QString& title = QString()) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    void beep() override {}

private:
    QString m_file;
    bool m_force;
    Listener m_listener;
};
