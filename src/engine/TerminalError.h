#pragma once

#include <QString>
#include <stdexcept>

// The one error kind of the terminal: a code and a text meant for the user.
class TerminalError : public std::runtime_error {
public:
    enum Code {
        PortOpenFailed = 8002,
        InvalidSettings = 8010,
        InvalidFlowControl = 8011,
        PortNotOpen = 8012,
        FileFailed = 8100,
        TransferBusy = 8101,
    };
    TerminalError(int code, const QString& text)
        : std::runtime_error(text.toStdString()), m_code(code), m_text(text) {}
    int code() const { return m_code; }
    QString text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};
