#pragma once

#include <QString>
#include <QtGlobal>

// Picks the nephelometer serial number out of the instrument's answer to "NEPH.SN".
class SerialNumberReader {
public:
    // The six characters after the first "NEPH.SN" of the reply (or, when there is none, the
    // reply's 7th to 12th characters), blanks trimmed, read as a number and rounded half to
    // even. Text without digits, or a number beyond 32 bits, gives 0 for the user to correct.
    static qint32 fromReply(const QString& reply);
};
