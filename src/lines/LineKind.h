#pragma once

#include "Line.h"
#include "ReturnWatch.h"

#include <QString>
#include <memory>

// One kind of line, as a row of LineKinds: how its addresses are written, how its line is made
// and how a lost device of its kind is awaited.
struct LineKind {
    const char* name; // for people and tests: "serial", "rfc2217"
    // Whether an address is written for this kind.
    bool (*recognises)(const QString& address);
    // Why an address of this kind cannot be used and how to write it; empty when it can.
    QString (*refusal)(const QString& address);
    // A closed line of this kind, which opens the address.
    std::unique_ptr<Line> (*makeLine)();
    // A watch for the return of the device at the address, watching from now on.
    std::unique_ptr<ReturnWatch> (*watchReturn)(const QString& address);
};
