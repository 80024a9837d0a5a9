#pragma once

#include <QApplication>

// The application object. A failure of the terminal control that no handler took care of
// reaches the event loop here: it is shown once in a warning box and the program goes on.
class ZorvApplication : public QApplication {
    Q_OBJECT
public:
    ZorvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& text);
    bool m_reporting = false;
};
