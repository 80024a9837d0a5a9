#include "QtOptions.h"

namespace {

// Qt 6's own options of a widgets program on Linux (QGuiApplication, QApplication and the
// xcb platform). The first take the next argument as their value.
const QStringList WithValue{"platform",
                            "platformpluginpath",
                            "platformtheme",
                            "plugin",
                            "qwindowgeometry",
                            "qwindowicon",
                            "qwindowtitle",
                            "session",
                            "display",
                            "geometry",
                            "title",
                            "icon",
                            "name",
                            "visual",
                            "style",
                            "stylesheet",
                            "qmljsdebugger"};
const QStringList WithoutValue{"reverse", "widgetcount", "nograb", "dograb"};
// These also take their value after "=" in the same argument.
const QStringList WithEquals{"style", "stylesheet", "qmljsdebugger"};

} // namespace

QtOptions::Split QtOptions::split(const QStringList& arguments) {
    Split out;
    bool optionsOver = false; // after "--" every argument is a plain one
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (i == 0 || optionsOver || !arg.startsWith(u'-') || arg.size() == 1) {
            out.ours << arg;
            continue;
        }
        if (arg == u"--") {
            optionsOver = true;
            out.ours << arg;
            continue;
        }
        const QString name = arg.mid(arg.startsWith(u"--") ? 2 : 1);
        const QString key = name.section(u'=', 0, 0);
        if (name.contains(u'=') && WithEquals.contains(key)) {
            out.qts << arg;
        } else if (WithoutValue.contains(name)) {
            out.qts << arg;
        } else if (WithValue.contains(name)) {
            if (i + 1 == arguments.size()) {
                out.error = QStringLiteral("Missing value after '%1'.").arg(arg);
                return out;
            }
            out.qts << arg << arguments[++i];
        } else {
            out.ours << arg;
        }
    }
    return out;
}
