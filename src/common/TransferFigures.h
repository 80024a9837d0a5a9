#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// How far a transfer has come and how long the rest will take: the one arithmetic behind every
// progress shown, the window's row and a job's lines on standard error alike.
struct TransferFigures {
    qint64 bytes = 0;
    qint64 total = -1;  // announced; -1 when not known
    qint64 blocks = -1; // XMODEM blocks; -1 when the transfer has none
    qint64 elapsedMs = 0;

    // 0 to 100, -1 without a total. The last block's padding may bring more than announced:
    // that is all of it, not more.
    int percent() const;
    // The bytes counted against the total: the padding past it is not shown as more than all
    // (the file keeps it, as the instrument sent it).
    qint64 shownBytes() const { return total > 0 ? qMin(bytes, total) : bytes; }
    // 0 while it is too early to say.
    double bytesPerSecond() const;
    // Whole seconds still to go, rounded up; -1 without a total or a rate.
    qint64 secondsLeft() const;

    // "11.3 kB/s"; empty while there is no rate.
    QString rateText(const QLocale& locale = QLocale::c()) const;
    // "0:15 left"; empty when not known.
    QString leftText() const;
    // "0:15 elapsed"
    QString elapsedText() const;
    // "0:15", "12:03", "1:02:03"
    static QString duration(qint64 seconds);
};
