#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The logged data of the simulated instrument: a deterministic, seeded record set and its
// binary and text forms, so that tests know the exact bytes a download or dump must give.
//
// Binary record, 16 bytes, big-endian:
//   0  u32  time, seconds since 2000-01-01 00:00:00
//   4  u16  scattering counts
//   6  u16  reference counts
//   8  i16  temperature, hundredths of a degree C
//  10  u16  battery, millivolts
//  12  u16  status flags (0)
//  14  u16  CRC-16/XMODEM of bytes 0..13
class SimRecords {
public:
    struct Record {
        quint32 time = 0;
        quint16 scatter = 0;
        quint16 reference = 0;
        qint16 temperature = 0;
        quint16 battery = 0;
        quint16 status = 0;
    };

    static constexpr int RecordSize = 16;
    static constexpr quint32 DefaultSeed = 1;
    static constexpr int DefaultCount = 2048;
    // The generated set starts here and samples every IntervalS seconds.
    static constexpr int IntervalS = 300;

    // Record number `index` (0-based) of the set for `seed`; the same for any count.
    static Record record(quint32 seed, int index);
    static QList<Record> generate(quint32 seed, int count);

    static QByteArray encode(const Record& record);
    static QByteArray binaryImage(const QList<Record>& records);
    static QByteArray binaryImage(int count, quint32 seed);

    // One text line per record, without its line end: "00001 01/01/2026 00:00:00 ...".
    static QString textLine(int number, const Record& record);
    // Every record as a text line ending in CR LF, then "OK" CR LF, as the instrument's
    // TEXT.DUMP sends it (its echo and prompt not included).
    static QByteArray textDump(const QList<Record>& records);
    static QByteArray textDump(int count, quint32 seed);

    static QDateTime toDateTime(quint32 time);
    static quint32 fromDateTime(const QDateTime& when);
};
