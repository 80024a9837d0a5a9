#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A prepared list of instrument commands, such as the checks a crew runs before each
// deployment: one command a line; empty lines and lines that begin with '#' are skipped, as are
// a UTF-8 byte-order mark at the start and a Ctrl-Z at the very end.
// Each command goes out as if typed: upper-cased, a tab as a blank.
class CommandScript {
public:
    static constexpr qint64 MaxBytes = 64 * 1024;
    // Longer than any command of the instrument; the paced sender takes 30 ms a character
    // with the user's input shut out.
    static constexpr qsizetype MaxCommandChars = 80;

    // The commands of a file's contents, in order, each without its line end; nothing, with
    // the reason in *error, when the contents are not text or too large to be a command list,
    // or a command is too long or holds a control character (the reason names its line).
    static std::optional<QStringList> parse(const QByteArray& contents, QString* error);
};
