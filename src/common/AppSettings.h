#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The per-user settings store of the program.
class AppSettings {
public:
    static inline const QString Name = QStringLiteral("ZORV Terminal Session");
    static std::unique_ptr<QSettings> open() {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, Name,
                                           Name);
    }
};
