#include "CommandScript.h"

#include "ZorvCommands.h"

namespace {

const QByteArray Utf8ByteOrderMark("\xef\xbb\xbf");
constexpr char DosEndOfFile = 0x1a;

// A control character as a person types it: ^M for CR, ^S for XOFF, ^? for DEL.
QString caret(QChar c) {
    return QStringLiteral("^") + (c.unicode() == 0x7f ? QChar(u'?') : QChar(c.unicode() + 0x40));
}

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The start of a line, its control characters made visible, for a message.
QString shortQuote(const QString& line) {
    constexpr qsizetype Shown = 24;
    QString out;
    for (QChar c : line.left(Shown))
        out += isControl(c) ? caret(c) : QString(c);
    if (line.size() > Shown)
        out += QStringLiteral("\u2026");
    return u'"' + out + u'"';
}

} // namespace

std::optional<QStringList> CommandScript::parse(const QByteArray& contents, QString* error) {
    auto refuse = [error](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (contents.size() > MaxBytes)
        return refuse(QStringLiteral("it is larger than %1 KiB; a list of commands is much "
                                     "smaller")
                          .arg(MaxBytes / 1024));
    if (contents.contains('\0'))
        return refuse(QStringLiteral("it is not a text file"));
    // Marks that editors add and that are no commands: a UTF-8 byte-order mark at the start,
    // and a Ctrl-Z at the very end, the end-of-file mark of DOS editors.
    QByteArray text = contents;
    if (text.startsWith(Utf8ByteOrderMark))
        text.remove(0, Utf8ByteOrderMark.size());
    if (text.endsWith(DosEndOfFile))
        text.chop(1);
    QStringList commands;
    int number = 0;
    // Bytes are characters, as the line takes them; CR LF and LF both end a line.
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QString text =
            QString::fromLatin1(raw.endsWith('\r') ? raw.chopped(1) : raw).replace(u'\t', u' ');
        const QString line = text.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A CR would end the command early and XOFF would stop the line: nothing but text goes.
        for (QChar c : text)
            if (isControl(c))
                return refuse(QStringLiteral("line %1 holds the control character %2: %3")
                                  .arg(number)
                                  .arg(caret(c), shortQuote(text)));
        if (line.size() > MaxCommandChars)
            return refuse(QStringLiteral("line %1 is longer than %2 characters: %3")
                              .arg(number)
                              .arg(MaxCommandChars)
                              .arg(shortQuote(line)));
        commands << ZorvProtocol::asTyped(line);
    }
    return commands;
}
