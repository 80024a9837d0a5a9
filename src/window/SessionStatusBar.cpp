#include "SessionStatusBar.h"

#include "Units.h"

#include <QLabel>

SessionStatusBar::SessionStatusBar(double dpi, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("sbrStatus"));
    struct Design {
        QLabel*& label;
        const char* key;
        const char* text;
        const char* tooltip;
        int width;    // units; 0: takes what the others leave
        int minWidth; // units
    };
    const Design panels[] = {
        {m_status, "Status", "Status:", "Communications Port Status", 1440, 1440},
        {m_settings, "Settings", "Settings:", "Communications Port Settings", 0, 1},
        {m_connectTime, "ConnectTime", "", "Connect Time", 708, 705},
    };
    for (const Design& d : panels) {
        auto* label = new QLabel(QString::fromLatin1(d.text), this);
        label->setObjectName(QString::fromLatin1(d.key));
        label->setToolTip(QString::fromLatin1(d.tooltip));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(std::max(1, Units::toPixels(d.minWidth, dpi)));
        if (d.width > 0) {
            // Never narrower than its design width; a longer text widens it.
            label->setMinimumWidth(Units::toPixels(d.width, dpi));
            label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            addPermanentWidget(label, 0);
        } else {
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addPermanentWidget(label, 1);
        }
        d.label = label;
    }
}

void SessionStatusBar::setStatus(const QString& text) {
    m_status->setText(text);
}

void SessionStatusBar::setSettings(const QString& text) {
    m_settings->setText(text);
}

void SessionStatusBar::setConnectTime(const QString& text) {
    m_connectTime->setText(text);
}
