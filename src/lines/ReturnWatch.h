#pragma once

#include <QObject>

// Tells when a lost device may be back, in the way its kind of line allows and without polling
// fast. The kind's row (LineKinds) makes one for a device; it watches from when it is made until
// it is destroyed.
class ReturnWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The device may be back: try to open it. Told again while it stays so, for a device that
    // is there but was refused.
    void mayBeBack();
};
