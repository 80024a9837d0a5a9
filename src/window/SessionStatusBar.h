#pragma once

#include <QStatusBar>

class QLabel;
struct StatusPanels;

// sbrStatus: the three panels "Status", "Settings" and "ConnectTime" (their object names).
class SessionStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit SessionStatusBar(double dpi, QWidget* parent = nullptr);

    // The panels' texts.
    void showPanels(const StatusPanels& panels);

private:
    QLabel* m_status = nullptr;
    QLabel* m_settings = nullptr;
    QLabel* m_connectTime = nullptr;
};
