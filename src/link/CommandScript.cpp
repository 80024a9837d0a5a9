/*
 * Refuses contents that are too large or hold a NUL byte, then splits what is left into trimmed
 * command lines in file order.
 */
#include "CommandScript.h"

std::optional<QStringList> CommandScript::parse(const QByteArray& contents, QString* error) {
    auto refuse = [error](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Exactly MaxBytes still passes; the message gives the limit as 64 KiB.
    if (contents.size() > MaxBytes)
        return refuse(QStringLiteral("it is larger than %1 KiB; a list of commands is much "
                                     "smaller")
                          .arg(MaxBytes / 1024));
    if (contents.contains('\0'))
        return refuse(QStringLiteral("it is not a text file"));
    QStringList commands;
    // Bytes are characters, as the line takes them; CR LF and LF both end a line.
    for (const QByteArray& raw : contents.split('\n')) {
        // trimmed drops the CR of a CR LF line end along with surrounding spaces, so an indented
        // "#" line is skipped too.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        commands << line;
    }
    return commands;
}
