#pragma once

#include <QHash>
#include <QStatusBar>

class QLabel;

// sbrStatus: the three keyed text panels "Status", "Settings" and "ConnectTime".
class SessionStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit SessionStatusBar(double dpi, QWidget* parent = nullptr);

    void setPanelText(const QString& key, const QString& text);
    QString panelText(const QString& key) const;
    QLabel* panel(const QString& key) const { return m_panels.value(key); }

private:
    QHash<QString, QLabel*> m_panels;
};
