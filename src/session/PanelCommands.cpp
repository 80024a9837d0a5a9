#include "PanelCommands.h"

#include "Clock.h"
#include "CommandSender.h"
#include "ConnectionGuard.h"
#include "DateTimePattern.h"
#include "Prompter.h"
#include "TerminalControl.h"
#include "ZorvProtocol.h"

using namespace ZorvProtocol;

bool PanelCommands::begin() {
    if (!ConnectionGuard::passes(m_comm, m_prompter))
        return false;
    m_comm.setPendingOutput(0);
    return true;
}

void PanelCommands::sendInterrupt() {
    if (!begin())
        return;
    m_sender.charToZORV(StopSequence);
    m_sender.charToZORV(Enter);
}

void PanelCommands::showStatus() {
    if (!begin())
        return;
    m_sender.charToZORV(Status);
    m_comm.setPauseMs(250);
}

void PanelCommands::showDate() {
    if (begin())
        m_sender.charToZORV(Date);
}

void PanelCommands::showTime() {
    if (begin())
        m_sender.charToZORV(Time);
}

QString PanelCommands::setDateText(const QDateTime& now) {
    return SetDatePrefix + DateTimePattern::format(now.date(), QStringLiteral("mm dd yyyy")) +
           QChar(CR);
}

QString PanelCommands::setTimeText(const QDateTime& now) {
    // The PC clock to the whole second, one second ahead.
    const QDateTime whole = now.addMSecs(-now.time().msec());
    return SetTimePrefix +
           DateTimePattern::format(whole.addSecs(1).time(), QStringLiteral("hh mm ss")) + QChar(CR);
}

void PanelCommands::setDate() {
    if (begin())
        m_sender.charToZORV(setDateText(m_clock.now()));
}

void PanelCommands::setTime() {
    if (begin())
        m_sender.charToZORV(setTimeText(m_clock.now()));
}

void PanelCommands::logNow() {
    if (begin())
        m_sender.charToZORV(GoLog);
}

void PanelCommands::viewData() {
    if (!ConnectionGuard::passes(m_comm, m_prompter))
        return;
    m_prompter.message(ViewDataCaution, Prompter::Buttons::Ok, Prompter::Icon::None);
    m_comm.setPendingOutput(0);
    m_sender.charToZORV(Rewind);
    m_comm.setPauseMs(250);
    m_comm.setPendingOutput(0);
    m_sender.charToZORV(Status);
    m_comm.setPauseMs(500);
    m_comm.setPendingOutput(0);
    m_sender.charToZORV(Read5);
}
