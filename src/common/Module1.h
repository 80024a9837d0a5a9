#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

// The deployment parameters and the echo choice, shared by every window for the life of
// the program.
struct Module1 {
    QDate StartDate;
    QTime StartTime;
    QTime SampleInterval; // a time of day used as a duration
    qint32 NephSerialNumber = 0;
    bool EchoSetting = false;
};

Module1& module1();
