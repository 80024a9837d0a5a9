/*
 * Makes a device's line through the first LineKinds row that recognises its address.
 */
#include "LineForDevice.h"

#include "LineKinds.h"

std::unique_ptr<Line> lineForDevice(const QString& device) {
    return LineKinds::lineFor(device);
}
