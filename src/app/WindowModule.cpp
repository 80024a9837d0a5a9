/*
 * Locates zorv-terminal-window.so, loads it with dlopen and hands control to its
 * zorvTerminalWindow entry point, whose return value becomes the program's exit status.
 */
#include "WindowModule.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <dlfcn.h>

namespace {
const QString FileName = QStringLiteral("zorv-terminal-window.so");
using Entry = int (*)(int*, char**, const char*);
} // namespace

// Both paths start from the program's real location: its own folder, then that folder joined with
// BuildInfo::WindowModuleFromProgram, with ".." parts folded away.
QStringList WindowModule::candidates() {
    // The program's own file, whatever path or link it was started by.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir here = QFileInfo(program).absoluteDir();
    return {here.filePath(FileName),
            QDir::cleanPath(
                here.filePath(BuildInfo::WindowModuleFromProgram + QLatin1Char('/') + FileName))};
}

int WindowModule::open(int& argc, char** argv, const QString& port) {
    QStringList tried;
    for (const QString& path : candidates()) {
        if (!QFile::exists(path))
            continue;
        // Never closed: the window's code runs until the program ends.
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            tried << QString::fromLocal8Bit(::dlerror());
            continue;
        }
        // The UTF-8 copy of port is a temporary of this full expression, so it lives until the
        // entry returns.
        if (const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "zorvTerminalWindow")))
            return entry(&argc, argv, port.toUtf8().constData());
        tried << QStringLiteral("%1 has no window in it").arg(path);
    }
    // tried is empty only when no candidate file existed at all.
    if (tried.isEmpty())
        tried << QStringLiteral("%1 was not found beside the program nor in %2")
                     .arg(FileName, candidates().constLast());
    std::fprintf(stderr, "zorv-terminal: cannot open the window: %s\n",
                 tried.join(QStringLiteral("; ")).toLocal8Bit().constData());
    return 1;
}
