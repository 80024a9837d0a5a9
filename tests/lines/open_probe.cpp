// Opens a device the way the program does and prints what the user would be told; run by the
// open-error tests as another user, where permissions are the point.
#include "OpenFailure.h"
#include "SerialLine.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: open_probe DEVICE\n");
        return 2;
    }
    const QString device = QString::fromLocal8Bit(argv[1]);
    SerialLine line;
    OpenFailure failure;
    if (line.open(device, LineSettings{}, FlowControl::None, &failure)) {
        std::printf("opened\n");
        return 0;
    }
    std::printf("%s\n", qPrintable(failure.message(QStringLiteral("COM1"), device)));
    return 1;
}
