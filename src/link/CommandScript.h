#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A prepared list of instrument commands, such as the checks a crew runs before each
// deployment: one command a line; empty lines and lines that begin with '#' are skipped.
class CommandScript {
public:
    static constexpr qint64 MaxBytes = 64 * 1024;

    // The commands of a file's contents, in order, each without its line end; nothing, with
    // the reason in *error, when the contents are not text or too large to be a command list.
    static std::optional<QStringList> parse(const QByteArray& contents, QString* error);
};
