#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <iterator>
#include <optional>

// What the program listens for from the instrument: the prompts it watches for, in the order
// of the watch list, and the texts it reads a value from.
namespace ZorvProtocol {

// The instrument's prompts that the program watches for.
enum class Prompt {
    Ok,          // a command is done; ends a text dump
    Snoozing,    // the instrument went to sleep
    SendBytes,   // the download asks whether to send its bytes
    GoFast,      // the download asks to go to 115200 baud
    EnterCr,     // the download waits for a carriage return at the new speed
    StartXmodem, // the download's XMODEM sender starts
    Back9600,    // the download is over; the instrument goes back to 9600 baud
    // The nephelometer's serial number follows. Watched, and answered with nothing: the
    // serial number is read from the reply to "NEPH.SN" instead. It keeps its place in the
    // list (index 7), which the order of the others gives.
    SensorSerial,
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

// How the instrument's question before a download ends (prompt 2): the size stands before it.
inline const QString SizeQuestionEnd = QStringLiteral("bytes ? (Y/N)");

// Searched for in the reply to "NEPH.SN": the serial number follows it.
inline const QString NephSnReply = QStringLiteral("NEPH.SN");

} // namespace ZorvProtocol
