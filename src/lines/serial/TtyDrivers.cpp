/*
 * Turns the text of /proc/tty/drivers into ranges of device numbers, then answers whether a major
 * and minor pair falls inside any of them; parse runs once on the text and isTty checks each
 * device against its result.
 */
#include "TtyDrivers.h"

#include <QByteArray>

QList<TtyDrivers::Range> TtyDrivers::parse(QByteArrayView text) {
    QList<Range> out;
    for (const QByteArray& line : text.toByteArray().split('\n')) {
        // simplified collapses runs of spaces, so the third word is the major and the fourth the
        // minors: "serial /dev/ttyS 4 64-95 serial" gives major 4, minors 64 to 95.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 4)
            continue;
        bool ok = false;
        Range r;
        r.major = words[2].toUInt(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> minors = words[3].split('-');
        bool firstOk = false;
        // A single minor such as "0" has no second part, so lastOk starts true and the range holds
        // that one number.
        bool lastOk = true;
        r.firstMinor = minors.first().toUInt(&firstOk);
        r.lastMinor = minors.size() == 2 ? minors[1].toUInt(&lastOk) : r.firstMinor;
        // Three parts such as "1-2-3", or a reversed range, drop the line.
        if (!firstOk || !lastOk || minors.size() > 2 || r.lastMinor < r.firstMinor)
            continue;
        out.append(r);
    }
    return out;
}

bool TtyDrivers::isTty(const QList<Range>& drivers, unsigned major, unsigned minor) {
    for (const Range& r : drivers)
        if (r.major == major && minor >= r.firstMinor && minor <= r.lastMinor)
            return true;
    return false;
}
