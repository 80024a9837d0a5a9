#pragma once

#include <QString>

// What the session's procedures may change on the main window. The window implements it;
// tests implement it with a recorder.
class SessionView {
public:
    virtual ~SessionView() = default;
    // Status bar panels "Status", "Settings" and "ConnectTime".
    virtual void setStatusPanel(const QString& text) = 0;
    virtual void setSettingsPanel(const QString& text) = 0;
    virtual void setConnectTimePanel(const QString& text) = 0;
    // Check mark of Connect to ZORV and the enabled state of Transmit Text File.
    virtual void setConnectMenus(bool lineOpen) = 0;
    // Which connection indicator image is in front.
    virtual void setIndicator(bool connected) = 0;
    // Caption, Open/Close Log File menu items and toolbar buttons; the file title is the
    // file's name without its folder.
    virtual void setCaptureState(bool capturing, const QString& fileTitle) = 0;
    // Shows the wake window (modeless); showing it again leaves it shown.
    virtual void showWakeWindow() = 0;
};
