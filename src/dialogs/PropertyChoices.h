#pragma once

#include "LineSettings.h"

#include <QString>
#include <QStringList>

// The lists of the port properties dialog, the presets taken from line settings,
// and the settings string built from what is chosen.
class PropertyChoices {
public:
    static QStringList ports(); // "Com1" .. "Com16"; item i is port i + 1
    static QStringList speeds();
    static QStringList dataBits();
    static QStringList parities(); // "Even", "Odd", "None", "Mark", "Space"
    static QStringList stopBits();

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
    static QString settingsString(const QString& speed, const QString& parity,
                                  const QString& dataBits, const QString& stopBits);
};
