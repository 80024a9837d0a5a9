#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <iterator>
#include <optional>

// The instrument's wire vocabulary: every command the program sends and every prompt it
// watches for. Commands end with one carriage return; no line feed is ever sent.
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
inline const QString Enter = QStringLiteral("\r");
inline const QString NephSnQuery = QStringLiteral("NEPH.SN\r");
inline const QString NephSnReply = QStringLiteral("NEPH.SN");     // searched for in the reply
inline const QString StartDatePrefix = QStringLiteral("SD= ");    // + "mm dd yy"
inline const QString StartTimePrefix = QStringLiteral("ST= ");    // + "hh mm ss"
inline const QString IntervalPrefix = QStringLiteral("LOGINT= "); // + "hh mm ss"
inline const QString SerialPrefix = QStringLiteral("NEPH.SN= ");  // + decimal
inline const QString Log = QStringLiteral("LOG\r");

// What the instrument prints when it is ready for the next command.
inline const QByteArray ConsolePrompt = QByteArrayLiteral("ZORV>");

// The instrument's prompts that the program watches for.
enum class Prompt {
    Ok,           // a command is done; ends a text dump
    Snoozing,     // the instrument went to sleep
    SendBytes,    // the download asks whether to send its bytes
    GoFast,       // the download asks to go to 115200 baud
    EnterCr,      // the download waits for a carriage return at the new speed
    StartXmodem,  // the download's XMODEM sender starts
    Back9600,     // the download is over; the instrument goes back to 9600 baud
    SensorSerial, // the nephelometer's serial number follows
};

// Each prompt with its text, in the order of the watch list.
struct PromptText {
    Prompt prompt;
    const char* text;
};
inline constexpr PromptText Prompts[] = {
    {Prompt::Ok, "OK"},
    {Prompt::Snoozing, "SNOOZING"},
    {Prompt::SendBytes, "bytes ? (Y/N)"},
    {Prompt::GoFast, "Go to 115.2 kbaud? (Y/N)"},
    {Prompt::EnterCr, "Enter CR when ready"},
    {Prompt::StartXmodem, "Start XMODEM 1K reception now."},
    {Prompt::Back9600, "Setting to 9600 baud"},
    {Prompt::SensorSerial, "NEPH SENSOR S/N IS"},
};

// The watch list for the terminal, in the order of Prompts.
inline QStringList promptTexts() {
    QStringList texts;
    for (const PromptText& p : Prompts)
        texts << QString::fromLatin1(p.text);
    return texts;
}

// The prompt at this index of the watch list; nothing outside it.
inline std::optional<Prompt> promptAt(int index) {
    if (index < 0 || index >= int(std::size(Prompts)))
        return std::nullopt;
    return Prompts[index].prompt;
}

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

// How the instrument's question before a download ends (prompt 2): the size stands before it.
inline const QString SizeQuestionEnd = QStringLiteral("bytes ? (Y/N)");

inline const QString DownloadSettings = QStringLiteral("115200,n,8,1");
inline const QString NormalSettings = QStringLiteral("9600,n,8,1");

} // namespace ZorvProtocol
