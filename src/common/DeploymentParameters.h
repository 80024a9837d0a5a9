#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

// What a deployment is configured with; it carries over from one configuration to the next
// for as long as the program runs.
struct DeploymentParameters {
    QDate startDate;
    QTime startTime;      // only its time of day counts
    QTime sampleInterval; // a time of day used as a duration
    qint32 nephSerialNumber = 0;
};

// How the deployment dialog was left.
enum class DeploymentOutcome {
    Send,      // OK with valid boxes: the deployment is to be sent
    Cancelled, // the Cancel button or Escape
    Closed,    // the close box of the title bar
};
