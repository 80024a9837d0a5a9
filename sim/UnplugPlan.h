#pragma once

#include <QtGlobal>

// When the simulated adapter is pulled out and when it comes back: after a time plugged in
// (a number of times), and after a time out. Pulling it and plugging it in by hand happen
// between, and each sets the clock of what comes next. Times in microseconds.
class UnplugPlan {
public:
    struct Config {
        qint64 unplugAfterUs = -1; // plugged in this long, then out; -1: only by hand
        qint64 returnAfterUs = -1; // out this long, then back; -1: only by hand
        int times = 1;             // how often the first happens; 0: without end
    };
    enum class Change { None, Unplug, PlugIn };

    UnplugPlan() = default;
    UnplugPlan(Config config, qint64 nowUs) : m_config(config), m_sinceUs(nowUs) {}

    bool pluggedIn() const { return m_plugged; }
    // The change due at nowUs.
    Change due(qint64 nowUs) const;
    // When the next planned change is due; -1 when none is.
    qint64 nextUs() const;
    // The adapter went out (planned: one of the planned times) or came back.
    void unplugged(qint64 nowUs, bool planned);
    void pluggedIn(qint64 nowUs);

private:
    Config m_config;
    bool m_plugged = true;
    qint64 m_sinceUs = 0;
    int m_plannedUnplugs = 0;
};
