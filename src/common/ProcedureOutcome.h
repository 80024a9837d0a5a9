#pragma once

#include <QString>

// How one of the session's procedures (Transfer Data, Save Text Data, Transmit Text File)
// ended: done, or failed with a kind and the reason as the user is told it. The window shows
// the reason; a job takes its exit status and last line from it, never from a message's words.
struct ProcedureOutcome {
    enum class Kind {
        Done,
        NoAnswer,      // the instrument did not answer
        LostLine,      // the line went away or was not open
        RefusedTarget, // the file cannot be written or read, or is refused as it is
        RefusedLine,   // the line cannot do what the procedure needs
        ShortTransfer, // the data did not all come
        Cancelled,     // by the user or the instrument
        WriteError,    // the file could not be written to the end
    };

    Kind kind = Kind::Done;
    QString reason; // for Done: what was achieved, e.g. "Data has been saved to file …"

    static ProcedureOutcome done(const QString& what = QString()) { return {Kind::Done, what}; }
    static ProcedureOutcome failed(Kind kind, const QString& why) { return {kind, why}; }
    bool ok() const { return kind == Kind::Done; }
};
