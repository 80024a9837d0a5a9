/*
 * Reads and writes the per-user settings in two sections: Properties for the line settings, the
 * reconnect choice and echo, and Ports for the port-to-device map. Each call opens its own
 * QSettings through openStore, selects a group, reads or writes, and lets the store go when the
 * call ends. No state is shared between calls. Every value is written as text, such as
 * "True"/"False" or a decimal flow control, and every read goes through asWritten, so a value
 * edited by hand reads back as it was typed.
 */
#include "AppSettings.h"

#include <QSettings>
#include <memory>

namespace {

const QString PropertiesSection = QStringLiteral("Properties");
const QString PortsSection = QStringLiteral("Ports");

// Organization and application are both Name, in native format and user scope. Because each call
// gets a new object, a save's changes are written out when that object is destroyed at the end of
// the call.
std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       AppSettings::Name, AppSettings::Name);
}

// The store reads an unquoted text with commas as a list; joined it is the text as written.
QString asWritten(const QVariant& value) {
    // For example, Settings=9600,n,8,1 written without quotes comes back as the list
    // "9600","n","8","1", and joining it with commas restores "9600,n,8,1".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

} // namespace

AppSettings::Properties AppSettings::loadProperties() {
    auto store = openStore();
    store->beginGroup(PropertiesSection);
    // A missing key gives an invalid QVariant, whose text is empty, so that field is "". The
    // braces fill settings, commPort, flowControl and echo in that order.
    return {asWritten(store->value(QStringLiteral("Settings"))),
            asWritten(store->value(QStringLiteral("CommPort"))),
            asWritten(store->value(QStringLiteral("Handshaking"))),
            asWritten(store->value(QStringLiteral("Echo")))};
}

void AppSettings::saveProperties(const QString& settings, const QString& commPort, int flowControl,
                                 bool echo) {
    auto store = openStore();
    store->beginGroup(PropertiesSection);
    store->setValue(QStringLiteral("Settings"), settings);
    store->setValue(QStringLiteral("CommPort"), commPort);
    // Stored as decimal text (XonRts is "3"), so that loadProperties reads it back as text like
    // the other keys.
    store->setValue(QStringLiteral("Handshaking"), QString::number(flowControl));
    store->setValue(QStringLiteral("Echo"),
                    echo ? QStringLiteral("True") : QStringLiteral("False"));
}

bool AppSettings::loadReconnect() {
    auto store = openStore();
    store->beginGroup(PropertiesSection);
    // Only "False", in any case and with spaces around it, turns reconnect off. " false " gives
    // false, while "no" or a missing key (empty text) gives true.
    return asWritten(store->value(QStringLiteral("Reconnect")))
               .trimmed()
               .compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
}

void AppSettings::saveReconnect(bool reconnect) {
    auto store = openStore();
    store->beginGroup(PropertiesSection);
    store->setValue(QStringLiteral("Reconnect"),
                    reconnect ? QStringLiteral("True") : QStringLiteral("False"));
}

PortName::PortMap AppSettings::loadPorts() {
    auto store = openStore();
    store->beginGroup(PortsSection);
    PortName::PortMap ports;
    // A key is kept only if it starts with COM in any case, ends in a positive number, and maps to
    // a non-empty device. "Com3" counts as 3, while "COM0" and "LPT1" are skipped. If both "COM3"
    // and "Com3" are present, the later one in childKeys order replaces the earlier.
    for (const QString& key : store->childKeys()) {
        const int n = PortName::number(key);
        const QString device = asWritten(store->value(key));
        if (n > 0 && key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) &&
            !device.isEmpty())
            ports.insert(n, device);
    }
    return ports;
}

void AppSettings::setPortDevice(int number, const QString& device) {
    auto store = openStore();
    store->beginGroup(PortsSection);
    const QString key = PortName::name(number);
    // An empty device removes the key, so PortName::device falls back to the platform default for
    // that port.
    if (device.isEmpty())
        store->remove(key);
    else
        store->setValue(key, device);
}

QString AppSettings::fileName() {
    return openStore()->fileName();
}
