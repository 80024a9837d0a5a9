#pragma once

#include <QString>

// Finds and opens the module that holds the session window (zorv-terminal-window.so): beside
// the program in a build, under the library folder once installed.
class WindowModule {
public:
    // Opens the window and returns the program's exit status; on a module that cannot be
    // loaded, says why on standard error and returns 1.
    static int open(int& argc, char** argv, const QString& port);
    // Where the module is looked for, in order.
    static QStringList candidates();
};
