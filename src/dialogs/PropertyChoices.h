#pragma once

#include "FlowControl.h"
#include "LineSettings.h"

#include <QString>
#include <QStringList>

// The lists of the port properties dialog, the presets taken from line settings, the line as
// it is, and the settings string built from what is chosen.
class PropertyChoices {
public:
    static QStringList ports(); // "Com1" .. "Com16"; item i is port i + 1
    static QStringList speeds();
    static QStringList dataBits();
    static QStringList parities(); // "Even", "Odd", "None", "Mark", "Space"
    static QStringList stopBits();
    static QStringList flowControls(); // "None", "Xon/Xoff", "RTS", "Xon/RTS", by FlowControl

    // The list positions line settings select (-1: a value that is not in its list).
    struct Positions {
        int speed = -1;
        int parity = -1;
        int dataBits = -1;
        int stopBits = -1;
    };
    static Positions positionsFrom(const LineSettings& settings);
    // The port list position for a port name (-1 when its number is not in the list).
    static int portIndex(const QString& commPort);

    // "speed,P,data,stop" from the chosen item texts; the parity as its capital first letter.
    // The line as it is, in the dialog's words: "The line now: 9600,N,8,1, no flow control",
    // or for a closed line the settings it opens with.
    static QString lineNow(const LineSettings& settings, FlowControl flow, bool open);

    static QString settingsString(const QString& speed, const QString& parity,
                                  const QString& dataBits, const QString& stopBits);
};
