#pragma once

#include "LineKind.h"

#include <QString>
#include <memory>

// The kinds of line the program opens, one row each; everything that must know what an address
// names asks here. A new kind is a folder beside serial/ and rfc2217/, and a row.
class LineKinds {
public:
    // The kind an address is written for: a port behind a device server for rfc2217://..., a
    // local serial device for anything that no other kind claims.
    static const LineKind& of(const QString& address);
    // Why the address cannot be used, e.g. "the address has no port; write it as ..."; empty
    // when it can (whether the device is there is only known when it opens).
    static QString refusal(const QString& address) { return of(address).refusal(address); }
    static std::unique_ptr<Line> lineFor(const QString& address) { return of(address).makeLine(); }
    static std::unique_ptr<ReturnWatch> watchReturn(const QString& address) {
        return of(address).watchReturn(address);
    }
};
