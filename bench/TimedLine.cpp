#include "TimedLine.h"

#include "Rfc2217Address.h"
#include "Rfc2217Line.h"
#include "SerialLine.h"

TerminalEngine::LineFactory timedLines(std::vector<qint64>& turnarounds) {
    return [&turnarounds](const QString& device) -> std::unique_ptr<Line> {
        if (Rfc2217Address::isNetworkDevice(device))
            return std::make_unique<TimedLine<Rfc2217Line>>(turnarounds);
        return std::make_unique<TimedLine<SerialLine>>(turnarounds);
    };
}
