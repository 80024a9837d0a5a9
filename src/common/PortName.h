#pragma once

#include <QString>

class QSettings;

// Port names are "COM" and a number ("Com1" is written by one tool, so case is ignored).
class PortName {
public:
    // The whole number at the end of the name, or 0 when there is none.
    static int number(const QString& name);
    // The device to open: section Ports, key COMn of the store when present, else COMn on
    // Windows and /dev/ttyUSB<n-1> elsewhere. A name without a number is used as a path.
    static QString device(const QString& name, QSettings& store);
};
