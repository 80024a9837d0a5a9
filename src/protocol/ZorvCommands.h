#pragma once

#include <QString>

// What the program sends to the instrument: every command text, and the line settings the
// instrument speaks at. Commands end with one carriage return; no line feed is ever sent.
namespace ZorvProtocol {

inline constexpr char16_t CR = u'\r';
inline constexpr char16_t ETX = u'\x03';

inline const QString ConnectSequence = QStringLiteral("\r\r\r");
inline const QString StopSequence = QStringLiteral("\x03\x03\r"); // followed by a lone CR
inline const QString Status = QStringLiteral("STATUS\r");
inline const QString Date = QStringLiteral("DATE\r");
inline const QString Time = QStringLiteral("TIME\r");
inline const QString SetDatePrefix = QStringLiteral("DATE= "); // + "mm dd yyyy" + CR
inline const QString SetTimePrefix = QStringLiteral("TIME= "); // + "hh mm ss" + CR
inline const QString GoLog = QStringLiteral("GO.LOG\r");
inline const QString Rewind = QStringLiteral("REWIND\r");
inline const QString Read5 = QStringLiteral("READ 5\r");
inline const QString TextDump = QStringLiteral("TEXT.DUMP\r");
inline const QString ReadData = QStringLiteral("READ.DATA\r");
inline const QString Yes = QStringLiteral("Y");
inline const QString No = QStringLiteral("N");
inline const QString Enter = QStringLiteral("\r");
inline const QString NephSnQuery = QStringLiteral("NEPH.SN\r");
inline const QString StartDatePrefix = QStringLiteral("SD= ");    // + "mm dd yy"
inline const QString StartTimePrefix = QStringLiteral("ST= ");    // + "hh mm ss"
inline const QString IntervalPrefix = QStringLiteral("LOGINT= "); // + "hh mm ss"
inline const QString SerialPrefix = QStringLiteral("NEPH.SN= ");  // + decimal
inline const QString Log = QStringLiteral("LOG\r");

// The instrument's console speed, and the speed it switches to for a download.
inline const QString ConsoleSettings = QStringLiteral("9600,n,8,1");
inline const QString DownloadSettings = QStringLiteral("115200,n,8,1");

// The instrument takes its commands in capitals: what is typed goes out upper-cased, one
// character at a time. A character whose capital the line cannot carry (one byte each, as
// Latin-1) goes as it is, rather than as a '?'.
inline QString asTyped(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const QChar upper = c.toUpper();
        if (upper.unicode() <= 0xff)
            c = upper;
    }
    return out;
}

} // namespace ZorvProtocol
