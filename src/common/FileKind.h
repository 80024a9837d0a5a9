#pragma once

#include <QString>

// What a path names, found without opening it: opening a FIFO waits for its other end, and
// a device may do anything. Capture files and command lists must be plain files.
class FileKind {
public:
    // Unknown: the system would not say (no access to its folder, say); opening it then
    // fails too and tells why.
    enum Kind { Missing, Regular, Folder, Fifo, Device, Socket, Other, Unknown };

    // Follows symbolic links, as opening the path would.
    static Kind of(const QString& path);
    // Why a file of this kind is refused ("it is a FIFO (named pipe), not a file"); empty for
    // a regular file, an unknown one, and a missing one when it may be created.
    static QString refusal(Kind kind, bool mayCreate);
    // Why a file cannot be written at path (a download's or a text dump's target), found
    // before the instrument is asked for anything: not a plain file, or a folder that takes no
    // new file. The whole message, naming the path; empty when it can be written.
    static QString writeRefusal(const QString& path);
};
