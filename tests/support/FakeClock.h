#pragma once

#include "Clock.h"

// A wall clock that stands where the test puts it.
class FakeClock : public Clock {
public:
    QDateTime at = QDateTime(QDate(2025, 3, 7), QTime(14, 30, 0));
    QDateTime now() const override { return at; }
};
