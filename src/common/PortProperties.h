#pragma once

#include "FlowControl.h"
#include "LineSettings.h"
#include "SerialDevice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the user chose in the port properties dialog; applying it is the session's.
struct PortPropertiesChoice {
    int port = 0;     // n of COMn; 0 when no port is selected
    QString settings; // line settings string, parity as a capital: "57600,N,8,1"
    FlowControl flow = FlowControl::XonXoff;
    bool echo = false;
    QString device; // the device the chosen port is to stand for
    bool reconnect = true;
};

// What the port properties dialog starts from besides its fixed presets.
struct PortPropertiesStart {
    QString commPort;            // the port in use
    bool echo = false;           // the echo choice
    QStringList portDevices;     // the device each port stands for now, COM1 first
    QList<SerialDevice> devices; // the devices found, offered in the device list
    bool reconnect = true;       // reconnect when the device returns
    // The line as it is, which OK replaces: its settings and flow control (a closed line
    // opens with them), and whether it is open.
    LineSettings line;
    FlowControl flow = FlowControl::None;
    bool lineOpen = false;
    // Asked at OK: why the choice cannot be applied, or empty. A reason is shown and the
    // dialog stays open with the choice.
    std::function<QString(const PortPropertiesChoice&)> refusal;
};
