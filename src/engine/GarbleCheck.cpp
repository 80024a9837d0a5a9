/*
 * Accumulates byte and line-error counts and turns them into a verdict on whether the line speed
 * matches; judge runs the same check on a single answer in one call.
 */
#include "GarbleCheck.h"

bool GarbleCheck::isText(char c) {
    const auto u = quint8(c);
    return (u >= 0x20 && u < 0x7F) || c == '\r' || c == '\n' || c == '\t';
}

void GarbleCheck::feed(const QByteArray& bytes) {
    m_bytes += bytes.size();
    for (char c : bytes)
        if (!isText(c))
            ++m_nonText;
}

void GarbleCheck::lineEvent(LineEvent event) {
    if (event == LineEvent::FramingError || event == LineEvent::ParityError)
        ++m_lineErrors;
}

GarbleCheck::Verdict GarbleCheck::verdict() const {
    // Two framing or parity errors decide the verdict on their own, before the byte counts are
    // looked at.
    if (m_lineErrors >= MinLineErrors)
        return Verdict::Garbled;
    const qint64 bad = m_nonText + m_lineErrors;
    if (bad == 0 && m_bytes >= MinCleanBytes)
        return Verdict::Clean;
    const qint64 all = sample();
    if (all < MinSample)
        return Verdict::Undecided;
    // Example: 10 bytes with 3 non-text give 300 >= 250, so Garbled; 2 of 10 give 200 < 250, so
    // Clean.
    return bad * 100 >= all * GarbledPercent ? Verdict::Garbled : Verdict::Clean;
}

GarbleCheck::Verdict GarbleCheck::judge(const QByteArray& bytes, int lineErrors) {
    GarbleCheck check;
    check.feed(bytes);
    // Line errors are all counted as framing errors, since the kind does not change the verdict.
    for (int i = 0; i < lineErrors; ++i)
        check.lineEvent(LineEvent::FramingError);
    return check.verdict();
}
