#pragma once

#include <QStatusBar>

class QLabel;

// sbrStatus: the three panels "Status", "Settings" and "ConnectTime" (their object names).
class SessionStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit SessionStatusBar(double dpi, QWidget* parent = nullptr);

    void setStatus(const QString& text);
    void setSettings(const QString& text);
    void setConnectTime(const QString& text);

private:
    QLabel* m_status = nullptr;
    QLabel* m_settings = nullptr;
    QLabel* m_connectTime = nullptr;
};
