/*
 * Takes the last occurrence of the question's end, and before it the run of ASCII digits at the
 * end of the trimmed text: "Send 262144 bytes ? (Y/N)" gives 262144. More than 15 digits, or a run
 * neither at the start nor after whitespace, gives nothing.
 */
#include "AnnouncedSize.h"

#include "ZorvPrompts.h"

std::optional<qint64> AnnouncedSize::read(QStringView question) {
    const qsizetype at = question.lastIndexOf(ZorvProtocol::SizeQuestionEnd);
    if (at < 0)
        return std::nullopt;
    const QStringView before = question.first(at).trimmed();
    qsizetype start = before.size();
    while (start > 0 && before[start - 1].isDigit() && before[start - 1].unicode() < 0x80)
        --start;
    // A plain number stands alone: "262,144" or "-5" or "x12" is not one.
    const QStringView digits = before.sliced(start);
    if (digits.isEmpty() || digits.size() > 15 || (start > 0 && !before[start - 1].isSpace()))
        return std::nullopt;
    return digits.toLongLong();
}
