#pragma once

#include "LineEvent.h"

#include <QByteArray>
#include <QtGlobal>

// Whether what came back from the instrument is text or the garbage a receiver makes of
// characters sent at another line speed. Its measure: the share of bytes that are neither
// printable text nor CR, LF or tab, with the framing and parity errors the line reports counted
// as such bytes. A wrong speed turns a third or more of what arrives into such bytes and
// usually draws framing errors; a clean console answer has next to none. Pure and bounded: it
// keeps counts, not bytes.
class GarbleCheck {
public:
    enum class Verdict { Undecided, Clean, Garbled };

    // Bytes and line errors needed before a share is judged, so that a lone byte of noise (a
    // cable plugged in, an adapter powered up) decides nothing.
    static constexpr int MinSample = 8;
    // A shorter answer with nothing but text in it is clean: an instrument may answer a
    // carriage return with little more than a new line.
    static constexpr int MinCleanBytes = 2;
    // This many framing or parity errors are garbage whatever the bytes were.
    static constexpr int MinLineErrors = 2;
    // From this share (in percent) of the sample on, it is garbage.
    static constexpr int GarbledPercent = 25;

    void feed(const QByteArray& bytes);
    // A line event; framing and parity errors count, the others say nothing of the speed.
    void lineEvent(LineEvent event);
    void reset() { *this = GarbleCheck(); }

    Verdict verdict() const;
    // The bytes and line errors taken in since the last reset.
    qint64 sample() const { return m_bytes + m_lineErrors; }

    // Printable ASCII, CR, LF or tab.
    static bool isText(char c);
    // The verdict on one answer.
    static Verdict judge(const QByteArray& bytes, int lineErrors = 0);

private:
    qint64 m_bytes = 0;
    qint64 m_nonText = 0;
    qint64 m_lineErrors = 0;
};
