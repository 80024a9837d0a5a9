#pragma once

#include <QByteArrayView>
#include <QList>

// The system's tty drivers as /proc/tty/drivers lists them: which device numbers are
// terminals (serial ports, pseudo-terminals, consoles). Pure: the text goes in.
class TtyDrivers {
public:
    struct Range {
        unsigned major = 0;
        unsigned firstMinor = 0;
        unsigned lastMinor = 0;
        bool operator==(const Range&) const = default;
    };
    // One range per line that reads as "name  /dev/path  major  minor[-minor]  type"; other
    // lines are left out.
    static QList<Range> parse(QByteArrayView text);
    static bool isTty(const QList<Range>& drivers, unsigned major, unsigned minor);
};
