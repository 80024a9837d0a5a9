#include "LineForDevice.h"

#include "Rfc2217Address.h"
#include "Rfc2217Line.h"
#include "SerialLine.h"

std::unique_ptr<Line> lineForDevice(const QString& device) {
    if (Rfc2217Address::isNetworkDevice(device))
        return std::make_unique<Rfc2217Line>();
    return std::make_unique<SerialLine>();
}
