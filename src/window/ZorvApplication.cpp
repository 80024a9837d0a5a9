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

// One box at a time. A failure that arrives while a box is open waits for it to close, unless
// it is the same failure again (a failing line may repeat it many times): nothing is lost and
// nothing is shown twice over.
void ZorvApplication::report(const QString& text) {
    if (text == m_showing || m_waiting.contains(text))
        return;
    m_waiting.append(text);
    if (m_reporting)
        return; // the loop below shows it once the open box closes
    m_reporting = true;
    while (!m_waiting.isEmpty()) {
        m_showing = m_waiting.takeFirst();
        if (m_prompter)
            m_prompter->message(m_showing, Prompter::Buttons::Ok, Prompter::Icon::Warning);
        else
            QMessageBox::warning(activeWindow(), AppSettings::Name, m_showing);
    }
    m_showing.clear();
    m_reporting = false;
}
