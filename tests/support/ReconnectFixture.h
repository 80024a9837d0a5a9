#pragma once

#include "AppSettings.h"
#include "SessionFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A session whose COM1 is a path in a folder of the test: the device "comes back" when the
// test makes the file, and the in-memory line plays it.
struct ReconnectFixture {
    QTemporaryDir dir;
    QString device;
    std::unique_ptr<SessionFixture> f;

    explicit ReconnectFixture(bool reconnect = true) {
        device = dir.filePath(QStringLiteral("ttyZORV"));
        AppSettings::setPortDevice(1, device);
        AppSettings::saveReconnect(reconnect);
        plugIn();
        f = std::make_unique<SessionFixture>();
    }
    void plugIn() {
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void unplug(const QString& reason = QStringLiteral("the device was unplugged")) {
        QFile::remove(device);
        f->wire.loseDevice(reason);
    }
    QString screen() const { return f->terminal.screenText(); }
};
