#include "SerialNumberReader.h"

#include "TextNumber.h"
#include "ZorvPrompts.h"

namespace {
// Blanks only: a carriage return must stay where it is, because it ends the number.
QString trimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}
} // namespace

qint32 SerialNumberReader::fromReply(const QString& reply) {
    const QString& tag = ZorvProtocol::NephSnReply;
    const qsizetype at = reply.indexOf(tag);
    const QString six = at >= 0 ? reply.mid(at + tag.size(), 6) : reply.mid(6, 6);
    return TextNumber::roundToInt32(TextNumber::leadingValue(trimBlanks(six))).value_or(0);
}
