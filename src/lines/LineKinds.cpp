#include "LineKinds.h"

#include "DeviceFolderWatch.h"
#include "Rfc2217Address.h"
#include "Rfc2217Line.h"
#include "SerialLine.h"
#include "ServerProbeWatch.h"

#include <iterator>

namespace {

template <typename KindOfLine> std::unique_ptr<Line> make() {
    return std::make_unique<KindOfLine>();
}

template <typename KindOfWatch> std::unique_ptr<ReturnWatch> watch(const QString& address) {
    return std::make_unique<KindOfWatch>(address);
}

// In the order they are asked; the last takes every address.
const LineKind Kinds[] = {
    // A serial port behind a device server on the network: rfc2217://HOST:PORT.
    {"rfc2217", &Rfc2217Address::isNetworkDevice, &Rfc2217Address::refusal, &make<Rfc2217Line>,
     &watch<ServerProbeWatch>},
    // A local serial port: any path, checked when it opens.
    {"serial", [](const QString&) { return true; }, [](const QString&) { return QString(); },
     &make<SerialLine>, &watch<DeviceFolderWatch>},
};

} // namespace

const LineKind& LineKinds::of(const QString& address) {
    for (const LineKind& kind : Kinds)
        if (kind.recognises(address))
            return kind;
    return *std::prev(std::end(Kinds));
}
