#include "AppSettings.h"

#include <QSettings>
#include <memory>

namespace {

const QString PropertiesSection = QStringLiteral("Properties");
const QString PortsSection = QStringLiteral("Ports");

std::unique_ptr<QSettings> open() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       AppSettings::Name, AppSettings::Name);
}

// The store reads an unquoted text with commas as a list; joined it is the text as written.
QString text(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

} // namespace

AppSettings::Properties AppSettings::loadProperties() {
    auto store = open();
    store->beginGroup(PropertiesSection);
    return {text(store->value(QStringLiteral("Settings"))),
            text(store->value(QStringLiteral("CommPort"))),
            text(store->value(QStringLiteral("Handshaking"))),
            text(store->value(QStringLiteral("Echo")))};
}

void AppSettings::saveProperties(const QString& settings, const QString& commPort, int handshaking,
                                 bool echo) {
    auto store = open();
    store->beginGroup(PropertiesSection);
    store->setValue(QStringLiteral("Settings"), settings);
    store->setValue(QStringLiteral("CommPort"), commPort);
    store->setValue(QStringLiteral("Handshaking"), QString::number(handshaking));
    store->setValue(QStringLiteral("Echo"),
                    echo ? QStringLiteral("True") : QStringLiteral("False"));
}

PortName::PortMap AppSettings::loadPorts() {
    auto store = open();
    store->beginGroup(PortsSection);
    PortName::PortMap ports;
    for (const QString& key : store->childKeys()) {
        const int n = PortName::number(key);
        const QString device = text(store->value(key));
        if (n > 0 && key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) &&
            !device.isEmpty())
            ports.insert(n, device);
    }
    return ports;
}

void AppSettings::setPortDevice(int number, const QString& device) {
    auto store = open();
    store->beginGroup(PortsSection);
    const QString key = QStringLiteral("COM%1").arg(number);
    if (device.isEmpty())
        store->remove(key);
    else
        store->setValue(key, device);
}

QString AppSettings::fileName() {
    return open()->fileName();
}
