#include "HeldNotifications.h"

#include <QPointer>
#include <QTimer>

HeldNotifications::Hold::~Hold() {
    // Not from here: the caller of the pause or verb is still running.
    if (--m_held.m_depth == 0)
        m_held.scheduleDelivery();
}

void HeldNotifications::notify(Notification notification) {
    queue(std::move(notification));
    deliverIfIdle();
}

void HeldNotifications::deliverIfIdle() {
    if (m_depth == 0 && !m_pending.empty())
        deliver();
}

void HeldNotifications::scheduleDelivery() {
    if (!m_deliveryScheduled && !m_pending.empty()) {
        m_deliveryScheduled = true;
        QTimer::singleShot(0, this, &HeldNotifications::deliver);
    }
}

void HeldNotifications::deliver() {
    m_deliveryScheduled = false;
    if (m_depth > 0)
        return;
    // A handler may delete the engine, and with it this queue.
    QPointer<HeldNotifications> self(this);
    struct Reset {
        QPointer<HeldNotifications>& self;
        ~Reset() {
            if (self && self->m_depth == 0)
                self->scheduleDelivery(); // a handler failed and left some waiting
        }
    } reset{self};
    while (self && !m_pending.empty() && m_depth == 0) {
        const Notification notification = std::move(m_pending.front());
        m_pending.pop_front();
        notification();
    }
}
