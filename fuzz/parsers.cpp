// The pure parsers of what comes from outside: line settings, device-server addresses, the size
// a download announces, command lists, the serial number in a reply, deployment boxes, the
// process table's texts, the system's tty drivers and the COM-PORT-OPTION answers. The first
// byte chooses the parser, the rest is its text. Whatever comes: no crash, and what a parser
// accepts holds together (settings read back the same, an address has a host and a port).
#include "FuzzCheck.h"

#include "AnnouncedSize.h"
#include "ComPortOption.h"
#include "CommandScript.h"
#include "DeploymentText.h"
#include "DeviceHolders.h"
#include "LineSettings.h"
#include "Rfc2217Address.h"
#include "SerialNumberReader.h"
#include "TtyDrivers.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString text = QString::fromLatin1(bytes);
    switch (data[0] % 10) {
    case 0:
        if (const auto s = LineSettings::parse(text)) {
            const auto again = LineSettings::parse(s->toString());
            fuzzCheck(again && again->toString() == s->toString(), "settings do not read back");
        }
        break;
    case 1:
        if (const auto a = Rfc2217Address::parse(text))
            fuzzCheck(a->port > 0 && !a->host.isEmpty(), "an address without a host or port");
        Rfc2217Address::refusal(text);
        break;
    case 2:
        if (const auto n = AnnouncedSize::read(text))
            fuzzCheck(*n >= 0, "a negative size");
        break;
    case 3: {
        QString error;
        if (const auto commands = CommandScript::parse(bytes, &error))
            for (const QString& c : *commands)
                fuzzCheck(c.size() <= CommandScript::MaxCommandChars, "an overlong command");
        break;
    }
    case 4:
        SerialNumberReader::fromReply(text);
        break;
    case 5:
        DeploymentText::readDate(text);
        DeploymentText::readTime(text);
        DeploymentText::readSerial(text);
        break;
    case 6:
        DeviceHolders::ttyIndex(bytes);
        DeviceHolders::parentOf(bytes);
        DeviceHolders::programName(bytes, bytes.left(bytes.size() / 2));
        break;
    case 7:
        for (const TtyDrivers::Range& r : TtyDrivers::parse(bytes))
            fuzzCheck(r.firstMinor <= r.lastMinor, "a backward range");
        break;
    case 8:
        ComPortOption::decode(bytes);
        break;
    case 9:
        for (qsizetype cut = 0; cut <= bytes.size(); cut += 7)
            ComPortOption::decode(bytes.left(cut));
        break;
    }
    return 0;
}
