#pragma once

#include "SessionView.h"

#include <QStringList>

// A SessionView that remembers the last state of everything and logs every call in order.
class ViewRecorder : public SessionView {
public:
    QStringList log;
    QString status = QStringLiteral("Status:");
    QString settings = QStringLiteral("Settings:");
    QString connectTime;
    bool connectMenus = false;
    bool indicator = false;
    bool capturing = false;
    QString fileTitle;
    int wakeShown = 0;

    void setStatusPanel(const QString& text) override {
        status = text;
        log << QStringLiteral("status:") + text;
    }
    void setSettingsPanel(const QString& text) override {
        settings = text;
        log << QStringLiteral("settings:") + text;
    }
    void setConnectTimePanel(const QString& text) override {
        connectTime = text;
        log << QStringLiteral("connectTime:") + text;
    }
    void setConnectMenus(bool lineOpen) override {
        connectMenus = lineOpen;
        log << QStringLiteral("menus:%1").arg(lineOpen);
    }
    void setIndicator(bool connected) override {
        indicator = connected;
        log << QStringLiteral("indicator:%1").arg(connected);
    }
    void setCaptureState(bool on, const QString& title) override {
        capturing = on;
        fileTitle = title;
        log << QStringLiteral("capture:%1:%2").arg(on).arg(title);
    }
    void showWakeWindow() override {
        ++wakeShown;
        log << QStringLiteral("wake");
    }
};
