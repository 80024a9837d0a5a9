#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The session state of the main window. Flags hold 0 or 1.
struct SessionState {
    QString CapturePath;
    qint16 CaptureOpen = 0;
    qint16 TextDumpActive = 0;
    qint16 DownloadActive = 0;
    QString BinaryFileName;
    QDateTime ConnectStart;
    QString SensorType;
};
