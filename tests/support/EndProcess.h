#pragma once

#include <QProcess>

// Ends a helper program a test started: asked first (SIGTERM), killed when it does not go.
inline void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
