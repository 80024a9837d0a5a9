#include "IconPainter.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>

// Writes the window icon, as the window paints it, into a hicolor tree:
// DIR/<n>x<n>/apps/zorv-terminal.png for each size asked for. Run with
// QT_QPA_PLATFORM=offscreen at build time.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // pixmaps need one
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: render_icons DIR SIZE...\n");
        return 2;
    }
    const QIcon icon = IconPainter::windowIcon();
    for (const QString& arg : args.mid(2)) {
        const int n = arg.toInt();
        const QSize size(n, n);
        // Only a size the window paints; a scaled copy would not be the same picture.
        if (!icon.availableSizes().contains(size)) {
            std::fprintf(stderr, "render_icons: the window icon has no %dx%d picture\n", n, n);
            return 1;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(n);
        const QString file = dir + QStringLiteral("/zorv-terminal.png");
        if (!QDir().mkpath(dir) || !icon.pixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
