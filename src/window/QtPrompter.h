#pragma once

#include "Prompter.h"

#include <QPointer>
#include <QWidget>

// Asks the user with the platform's message boxes and file dialog. A message without a
// title carries the application title.
class QtPrompter : public Prompter {
public:
    // The file dialog's design setting: a name typed without an extension gets this one.
    static inline const QString DefaultExtension = QStringLiteral("LOG");

    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    Answer message(const QString& text, Buttons buttons, Icon icon,
                   const QString& title = QString()) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    void beep() override;

    // "Log Files (*.DAT)|*.dat|All Files (*.*)|*.*" as the file dialog's name filters.
    static QStringList nameFilters(const QString& filter);

private:
    QPointer<QWidget> m_parent;
};
