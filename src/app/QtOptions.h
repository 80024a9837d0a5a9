#pragma once

#include <QString>
#include <QStringList>

// The options that Qt itself takes from the command line of any Qt program (-platform,
// -style, -reverse, -display …). The application object acts on them; our own parser must
// not see them, or it would refuse them as unknown.
class QtOptions {
public:
    struct Split {
        QStringList ours; // the program's name and everything Qt does not take
        QStringList qts;  // Qt's options with their values, in order
        QString error;    // a Qt option that needs a value had none
    };
    // arguments[0] is the program. Both "-name" and "--name" are Qt's, as Qt reads them.
    static Split split(const QStringList& arguments);
};
