#pragma once

#include "Line.h"

#include <QString>
#include <memory>

// The line that opens a device, of the kind its address is written for (LineKinds): a port
// behind a device server for rfc2217://HOST:PORT (a malformed address is told when the line
// opens), a local serial port for anything else.
std::unique_ptr<Line> lineForDevice(const QString& device);
