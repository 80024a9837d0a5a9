#pragma once

#include "AppSettings.h"

#include <QSettings>
#include <memory>

// The program's settings file as a person or another tool sees it, for tests that write or
// inspect it directly.
inline std::unique_ptr<QSettings> storedSettings() {
    return std::make_unique<QSettings>(AppSettings::fileName(), QSettings::IniFormat);
}
