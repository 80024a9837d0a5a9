#pragma once

#include <QApplication>
#include <QStringList>

class Prompter;

// The application object. A failure of the terminal that no handler took care of reaches
// the event loop here: it is shown once in a warning box and the program goes on; boxes come
// one after another.
class ZorvApplication : public QApplication {
    Q_OBJECT
public:
    ZorvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Asks through this one from now on (the window's), instead of a plain message box.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

private:
    void report(const QString& text);
    Prompter* m_prompter = nullptr;
    bool m_reporting = false;
    QString m_showing;     // the failure whose box is open
    QStringList m_waiting; // failures that came while it was open, in order
};
