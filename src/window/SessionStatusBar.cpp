/*
 * Builds the status bar's three sunken label panels from a design table, converting their widths
 * from design units at the given dpi. It then fills them with the default panel texts; showPanels
 * later copies each text into its label.
 */
#include "SessionStatusBar.h"

#include "StatusPanels.h"
#include "Units.h"

#include <QLabel>

SessionStatusBar::SessionStatusBar(double dpi, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("sbrStatus"));
    struct Design {
        QLabel*& label;
        const char* key;
        const char* tooltip;
        int width;    // units; 0: takes what the others leave
        int minWidth; // units
    };
    const Design panels[] = {
        {m_status, "Status", "Communications Port Status", 1440, 1440},
        {m_settings, "Settings", "Communications Port Settings", 0, 1},
        {m_connectTime, "ConnectTime", "Connect Time", 708, 705},
    };
    for (const Design& d : panels) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(d.key));
        label->setToolTip(QString::fromLatin1(d.tooltip));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The max keeps a tiny unit count, such as Settings' 1 unit at 96 dpi, from rounding to no
        // minimum width at all.
        label->setMinimumWidth(std::max(1, Units::toPixels(d.minWidth, dpi)));
        if (d.width > 0) {
            // Never narrower than its design width; a longer text widens it.
            label->setMinimumWidth(Units::toPixels(d.width, dpi));
            label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            addPermanentWidget(label, 0);
        } else {
            // Ignored lets the Settings panel shrink below its text, and stretch 1 gives it
            // whatever width the fixed panels leave.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addPermanentWidget(label, 1);
        }
        // Writes the new label back through the reference into m_status, m_settings or
        // m_connectTime.
        d.label = label;
    }
    showPanels(StatusPanels()); // the design's texts
}

void SessionStatusBar::showPanels(const StatusPanels& panels) {
    m_status->setText(panels.status);
    m_settings->setText(panels.settings);
    m_connectTime->setText(panels.connectTime);
}
