#include "ZorvApplication.h"

#include "AppSettings.h"
#include "FailureReport.h"
#include "Prompter.h"

#include <QMessageBox>

ZorvApplication::ZorvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(AppSettings::Name);
    setOrganizationName(AppSettings::Name);
    // No display name: the platform would append it to every window title.
}

bool ZorvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(failureText(e));
    }
    return false;
}

void ZorvApplication::report(const QString& text) {
    if (m_reporting)
        return; // one box at a time; a failure while it is open is the same trouble
    m_reporting = true;
    if (m_prompter)
        m_prompter->message(text, Prompter::Buttons::Ok, Prompter::Icon::Warning);
    else
        QMessageBox::warning(activeWindow(), AppSettings::Name, text);
    m_reporting = false;
}
