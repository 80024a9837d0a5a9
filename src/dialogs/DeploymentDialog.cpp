#include "DeploymentDialog.h"

#include "CommandSender.h"
#include "DeploymentText.h"
#include "Module1.h"
#include "Prompter.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "ZorvProtocol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int MinimumIntervalSeconds = 5;
}

DeploymentDialog::DeploymentDialog(TerminalControl& comm, CommandSender& sender, Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent), m_comm(comm), m_sender(sender), m_prompter(prompter) {
    setObjectName(QStringLiteral("ConfigZORV"));
    setWindowTitle(QStringLiteral("Configure ZORV for Deployment"));
    // An ordinary sizable frame with minimize and maximize buttons; nothing moves on resize.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setWindowIcon(parent ? parent->window()->windowIcon() : QApplication::windowIcon());

    // The places were laid out for an 8-point dialog font; a larger one would not fit.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    const Twips tw = Twips::forWidget(parent);
    resize(tw.size(4476, 2892));

    auto label = [&](const char* name, const QString& text, QRect place) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        return l;
    };
    auto box = [&](const char* name, QRect place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(place);
        return e;
    };

    QLabel* intro = label("Label5",
                          QStringLiteral("The ZORV will begin sampling on the Date and Time set "
                                         "here, using the sampling interval entered :"),
                          tw.rect(250, 100, 3804, 600));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label("Label1", QStringLiteral("Enter Start Date :"), tw.rect(250, 788, 2500, 288));
    Text1 = box("Text1", tw.rect(3000, 788, 1200, 288));
    label("Label2", QStringLiteral("Enter Start Time :"), tw.rect(250, 1088, 2500, 288));
    Text2 = box("Text2", tw.rect(3000, 1088, 1200, 288));
    label("Label3", QStringLiteral("Enter Sampling Interval :"), tw.rect(250, 1388, 2500, 288));
    Text3 = box("Text3", tw.rect(3000, 1388, 1200, 288));
    label("Label4", QStringLiteral("Nephelometer Serial Number :"), tw.rect(240, 1680, 2496, 288));
    Text4 = box("Text4", tw.rect(3000, 1688, 1200, 288));

    ConfigNot = new QPushButton(QStringLiteral("Cancel"), this);
    ConfigNot->setObjectName(QStringLiteral("ConfigNot"));
    ConfigNot->setGeometry(tw.rect(1100, 2300, 750, 400));
    ConfigOK = new QPushButton(QStringLiteral("OK"), this);
    ConfigOK->setObjectName(QStringLiteral("ConfigOK"));
    ConfigOK->setGeometry(tw.rect(2300, 2300, 750, 400));
    ConfigOK->setDefault(true);

    setTabOrder(ConfigOK, ConfigNot);
    setTabOrder(ConfigNot, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Text4);

    connect(ConfigOK, &QPushButton::clicked, this, &DeploymentDialog::ConfigOK_Click);
    connect(ConfigNot, &QPushButton::clicked, this, &DeploymentDialog::ConfigNot_Click);

    load();
    ConfigOK->setFocus();
}

void DeploymentDialog::load() {
    WindowPlacement::centre(*this);
    const Module1& m = module1();
    Text1->setText(DeploymentText::dateBox(m.StartDate));
    Text2->setText(DeploymentText::startTimeBox(m.StartTime));
    Text3->setText(DeploymentText::intervalBox(m.SampleInterval));
    Text4->setText(DeploymentText::serialBox(m.NephSerialNumber));
}

void DeploymentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowPlacement::centre(*this); // the frame is known now
    ConfigOK->setFocus();
}

void DeploymentDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does what Cancel does: nothing is sent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ConfigNot_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Reads all four boxes before storing any of them, so that a box that cannot be read sends
// nothing and leaves the parameters as they were.
bool DeploymentDialog::readBoxes() {
    struct Refusal {
        QLineEdit* box;
        QString text;
    };
    const auto date = DeploymentText::readDate(Text1->text());
    const auto start = DeploymentText::readTime(Text2->text());
    const auto interval = DeploymentText::readTime(Text3->text());
    const auto serial = DeploymentText::readSerial(Text4->text());
    std::optional<Refusal> refusal;
    if (!date)
        refusal = Refusal{Text1, QStringLiteral("The Start Date \"%1\" is not a date.\n"
                                                "Enter it as mm/dd/yy, for example 03/07/25.")};
    else if (!start)
        refusal = Refusal{Text2, QStringLiteral("The Start Time \"%1\" is not a time of day.\n"
                                                "Enter it as hh:mm:ss on a 24-hour clock, "
                                                "for example 14:30:00.")};
    else if (!interval)
        refusal = Refusal{Text3, QStringLiteral("The Sampling Interval \"%1\" is not a time.\n"
                                                "Enter it as hh:mm:ss, for example 00:10:00.")};
    else if (!serial)
        refusal = Refusal{Text4, QStringLiteral("The Nephelometer Serial Number \"%1\" is not "
                                                "a whole number.\nEnter a number from "
                                                "-2147483648 to 2147483647.")};
    if (refusal) {
        m_prompter.message(refusal->text.arg(refusal->box->text()), Prompter::Buttons::Ok,
                           Prompter::Icon::Warning);
        refusal->box->setFocus();
        refusal->box->selectAll();
        return false;
    }
    Module1& m = module1();
    m.StartDate = *date;
    m.StartTime = *start;
    m.SampleInterval = *interval;
    m.NephSerialNumber = *serial;
    return true;
}

void DeploymentDialog::ConfigOK_Click() {
    if (!readBoxes())
        return;
    Module1& m = module1();
    if (QTime(0, 0).secsTo(m.SampleInterval) < MinimumIntervalSeconds) {
        m_prompter.message(QStringLiteral("Invalid Sample Interval - must be at least 5 sec"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        m.SampleInterval = QTime(0, 0, MinimumIntervalSeconds);
        load();
        return;
    }
    hide();
    try {
        sendDeployment();
    } catch (const TerminalError& e) {
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
    accept();
    m_comm.setFocus();
    m_comm.setAfterCommand(1);
}

void DeploymentDialog::sendDeployment() {
    const Module1& m = module1();
    m_sender.configSend(DeploymentText::startDateLine(m.StartDate));
    m_sender.configSend(DeploymentText::startTimeLine(m.StartTime));
    m_sender.configSend(DeploymentText::intervalLine(m.SampleInterval));
    m_sender.configSend(DeploymentText::serialLine(m.NephSerialNumber));
    CommandSender::busyWait(0.4);
    m_sender.configSend(ZorvProtocol::Log);
}

void DeploymentDialog::ConfigNot_Click() {
    reject();
    m_comm.setFocus();
}
