/*
 * Derives each record from its seed and index alone through a splitmix64 hash, so any record is
 * made without its predecessors. It renders records as 16-byte big-endian binary ending in a CRC,
 * or as text lines. Times count seconds from Epoch; generated sets start at SetStart and step by
 * IntervalS.
 */
#include "SimRecords.h"

#include "XmodemSender.h"

namespace {

const QDateTime Epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime SetStart(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

quint64 splitmix64(quint64 x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

void put16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

} // namespace

SimRecords::Record SimRecords::record(quint32 seed, int index) {
    // The seed goes in the high 32 bits and the index in the low, so each pair hashes from a
    // distinct input. The 64-bit result is then cut into the bit fields below.
    const quint64 r = splitmix64((quint64(seed) << 32) ^ quint64(quint32(index)));
    Record rec;
    // Index 3, for example, lies 900 seconds after SetStart.
    rec.time = fromDateTime(SetStart) + quint32(index) * IntervalS;
    rec.scatter = quint16(200 + (r & 0x3FFF));             // 200..16583
    rec.reference = quint16(20000 + ((r >> 16) & 0x0FFF)); // 20000..24095
    rec.temperature = qint16(400 + int((r >> 32) % 2000)); // 4.00..23.99 C
    rec.battery = quint16(11000 + int((r >> 48) % 1500));  // 11.000..12.499 V
    return rec;
}

QList<SimRecords::Record> SimRecords::generate(quint32 seed, int count) {
    QList<Record> out;
    // A negative count reserves nothing and the loop yields an empty list.
    out.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i)
        out.append(record(seed, i));
    return out;
}

QByteArray SimRecords::encode(const Record& rec) {
    QByteArray out;
    out.reserve(RecordSize);
    put16(out, quint16(rec.time >> 16));
    put16(out, quint16(rec.time & 0xFFFF));
    put16(out, rec.scatter);
    put16(out, rec.reference);
    // The cast keeps the two's-complement bits, so -105 is written as FF 97.
    put16(out, quint16(rec.temperature));
    put16(out, rec.battery);
    put16(out, rec.status);
    // The CRC covers the 14 bytes appended so far, which makes the record 16 bytes.
    put16(out, XmodemSender::crc16(out));
    return out;
}

QByteArray SimRecords::binaryImage(const QList<Record>& records) {
    QByteArray out;
    out.reserve(records.size() * RecordSize);
    for (const Record& r : records)
        out.append(encode(r));
    return out;
}

QByteArray SimRecords::binaryImage(int count, quint32 seed) {
    return binaryImage(generate(seed, count));
}

QString SimRecords::textLine(int number, const Record& rec) {
    const QDateTime t = toDateTime(rec.time);
    // The sign is printed apart from the split magnitude, so -105 prints as -01.05 rather than
    // with a sign inside each part.
    const int temp = rec.temperature;
    return QStringLiteral("%1 %2 SCAT %3 REF %4 TEMP %5%6.%7 BATT %8.%9")
        .arg(number, 5, 10, QChar('0'))
        .arg(t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")))
        .arg(rec.scatter, 5, 10, QChar('0'))
        .arg(rec.reference, 5, 10, QChar('0'))
        .arg(temp < 0 ? QStringLiteral("-") : QString())
        .arg(qAbs(temp) / 100, 2, 10, QChar('0'))
        .arg(qAbs(temp) % 100, 2, 10, QChar('0'))
        .arg(rec.battery / 1000, 2, 10, QChar('0'))
        .arg(rec.battery % 1000, 3, 10, QChar('0'));
}

QByteArray SimRecords::textDump(const QList<Record>& records) {
    QByteArray out;
    for (int i = 0; i < records.size(); ++i)
        out += textLine(i + 1, records[i]).toLatin1() + "\r\n";
    // The OK line ends even an empty list, so a count of zero gives only OK CR LF.
    out += "OK\r\n";
    return out;
}

QByteArray SimRecords::textDump(int count, quint32 seed) {
    return textDump(generate(seed, count));
}

QDateTime SimRecords::toDateTime(quint32 time) {
    return Epoch.addSecs(qint64(time));
}

quint32 SimRecords::fromDateTime(const QDateTime& when) {
    // The date and time fields are kept and only relabelled as UTC, not converted.
    QDateTime utc = when;
    utc.setTimeSpec(Qt::UTC); // the instrument's clock has no time zone
    // Times before Epoch clamp to 0.
    return quint32(qMax<qint64>(0, Epoch.secsTo(utc)));
}
