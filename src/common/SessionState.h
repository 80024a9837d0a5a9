#pragma once

#include <QDateTime>
#include <QString>

// The state of a terminal session, shared by its procedures.
struct SessionState {
    QString capturePath; // the current capture file, or the last one after a close
    bool captureOpen = false;
    bool textDumpActive = false; // a text dump is being captured
    bool downloadActive = false; // a binary download is armed or running
    QString binaryFileName;      // the file chosen for the download
    QDateTime connectStart;      // when the line was last opened by the connection toggle
    QString sensorType;          // "ZORV" once the start-up has run to its end
    bool echo = false; // the echo choice: kept and stored, nothing in the terminal acts on it
};
