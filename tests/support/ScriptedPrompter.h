#pragma once

#include "Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Answers the program's questions from a script and records every one of them.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        QString text;
        Buttons buttons;
        Icon icon;
        QString title;
    };

    // Queued answers; when the queue is empty a message is answered with its default button
    // (Ok, Yes, Abort; No where No is the default) and a file request is cancelled.
    QQueue<Answer> answers;
    QQueue<std::optional<QString>> files;
    QList<Asked> messages;
    QList<FileRequest> fileRequests;
    int beeps = 0;
    // Runs while a message is shown, before it is answered: a test can leave a box open
    // (run an event loop here, as a real one does) while the instrument goes on talking.
    std::function<void(const Asked&)> whileShown;
    // When set, each message ("alert:" and its text), file request ("file:" and its title) and
    // beep is appended here too, so that a test can check their order against what else it
    // records.
    QStringList* order = nullptr;

    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const QString& title = QString()) override {
        messages.append({text, buttons, icon, title});
        if (order)
            *order << QStringLiteral("alert:") + text;
        if (whileShown)
            whileShown(messages.constLast());
        if (!answers.isEmpty())
            return answers.dequeue();
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::YesNoDefaultNo:
            return Answer::No;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        default:
            return Answer::Ok;
        }
    }
    std::optional<QString> openFile(const FileRequest& request) override {
        fileRequests.append(request);
        if (order)
            *order << QStringLiteral("file:") + request.title;
        return files.isEmpty() ? std::nullopt : files.dequeue();
    }
    std::optional<QString> saveFile(const FileRequest& request) override {
        return openFile(request);
    }
    void beep() override {
        ++beeps;
        if (order)
            *order << QStringLiteral("beep");
    }

    // The texts of the messages shown as warnings (the program's failures).
    QStringList warnings() const {
        QStringList t;
        for (const auto& m : messages)
            if (m.icon == Icon::Warning)
                t << m.text;
        return t;
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }
};
