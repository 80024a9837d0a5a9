/*
 * Builds the status bar's three panels from a design table whose widths are in units, converted to
 * pixels at the given dpi. Each label is kept in a hash under its key. Setting text on an unknown
 * key does nothing, and reading an unknown key gives an empty string.
 */
#include "SessionStatusBar.h"

#include "Units.h"

#include <QLabel>

SessionStatusBar::SessionStatusBar(double dpi, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("sbrStatus"));
    struct Design {
        const char* key;
        const char* text;
        const char* tooltip;
        int width;    // units; 0: takes what the others leave
        int minWidth; // units
    };
    const Design panels[] = {
        {"Status", "Status:", "Communications Port Status", 1440, 1440},
        {"Settings", "Settings:", "Communications Port Settings", 0, 1},
        {"ConnectTime", "", "Connect Time", 708, 705},
    };
    for (const Design& d : panels) {
        auto* label = new QLabel(QString::fromLatin1(d.text), this);
        const QString key = QString::fromLatin1(d.key);
        label->setObjectName(key);
        label->setToolTip(QString::fromLatin1(d.tooltip));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A small unit count that converts to zero pixels still gives a minimum of one pixel.
        label->setMinimumWidth(std::max(1, Units::toPixels(d.minWidth, dpi)));
        if (d.width > 0) {
            // Never narrower than its design width; a longer text widens it.
            label->setMinimumWidth(Units::toPixels(d.width, dpi));
            label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            addPermanentWidget(label, 0);
        } else {
            // Ignored, with stretch 1: Settings takes the width the other panels leave, and its
            // text does not widen the bar.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addPermanentWidget(label, 1);
        }
        m_panels.insert(key, label);
    }
}

void SessionStatusBar::setPanelText(const QString& key, const QString& text) {
    if (QLabel* l = m_panels.value(key))
        l->setText(text);
}

QString SessionStatusBar::panelText(const QString& key) const {
    QLabel* l = m_panels.value(key);
    return l ? l->text() : QString();
}
