/*
 * Keeps one clock, m_sinceUs, which is reset at each change. nextUs adds the delay for the present
 * state to it, and due compares that with now.
 */
#include "UnplugPlan.h"

qint64 UnplugPlan::nextUs() const {
    if (m_plugged) {
        // times 0 means without end. With times 2, no unplug is scheduled after two planned ones;
        // unplugs by hand do not count.
        const bool more = m_config.times == 0 || m_plannedUnplugs < m_config.times;
        return m_config.unplugAfterUs >= 0 && more ? m_sinceUs + m_config.unplugAfterUs : -1;
    }
    return m_config.returnAfterUs >= 0 ? m_sinceUs + m_config.returnAfterUs : -1;
}

UnplugPlan::Change UnplugPlan::due(qint64 nowUs) const {
    const qint64 next = nextUs();
    if (next < 0 || nowUs < next)
        return Change::None;
    return m_plugged ? Change::Unplug : Change::PlugIn;
}

void UnplugPlan::unplugged(qint64 nowUs, bool planned) {
    m_plugged = false;
    m_sinceUs = nowUs;
    if (planned)
        ++m_plannedUnplugs;
}

void UnplugPlan::pluggedIn(qint64 nowUs) {
    m_plugged = true;
    m_sinceUs = nowUs;
}
