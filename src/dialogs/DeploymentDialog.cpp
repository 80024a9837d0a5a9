/*
 * Builds the deployment dialog at fixed design places, fills its four boxes from the
 * DeploymentParameters it was given and writes them back on OK. confirm runs readBoxes, which
 * refuses the first box it cannot read, then checks the sampling interval against the 5-second
 * minimum. Only when both checks pass is the outcome set to Send and the dialog accepted. Cancel
 * and a plain Escape set Cancelled; closing the window any other way leaves the outcome at Closed.
 * load both centres the window and refreshes the boxes, so it also serves to show a corrected
 * value.
 */
#include "DeploymentDialog.h"

#include "DeploymentText.h"
#include "Prompter.h"
#include "Twips.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// In seconds. confirm refuses a shorter interval and replaces it with exactly this value.
constexpr int MinimumIntervalSeconds = 5;
}

DeploymentDialog::DeploymentDialog(DeploymentParameters& parameters, Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent), m_parameters(parameters), m_prompter(prompter) {
    setObjectName(QStringLiteral("ConfigZORV"));
    setWindowTitle(QStringLiteral("Configure ZORV for Deployment"));
    // An ordinary sizable frame with minimize and maximize buttons; nothing moves on resize.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // A dialog without a parent takes the application's icon instead.
    setWindowIcon(parent ? parent->window()->windowIcon() : QApplication::windowIcon());

    // The places were laid out for an 8-point dialog font; a larger one would not fit.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    const Twips tw = Twips::forWidget(parent);
    // This size and every place below are given in design units and turned into widget geometry by
    // the Twips made for the parent.
    resize(tw.size(4476, 2892));

    // Each helper creates its control as a child of the dialog, which owns and deletes it.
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
    m_startDateBox = box("Text1", tw.rect(3000, 788, 1200, 288));
    label("Label2", QStringLiteral("Enter Start Time :"), tw.rect(250, 1088, 2500, 288));
    m_startTimeBox = box("Text2", tw.rect(3000, 1088, 1200, 288));
    label("Label3", QStringLiteral("Enter Sampling Interval :"), tw.rect(250, 1388, 2500, 288));
    m_intervalBox = box("Text3", tw.rect(3000, 1388, 1200, 288));
    label("Label4", QStringLiteral("Nephelometer Serial Number :"), tw.rect(240, 1680, 2496, 288));
    m_serialBox = box("Text4", tw.rect(3000, 1688, 1200, 288));

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("ConfigNot"));
    m_cancelButton->setGeometry(tw.rect(1100, 2300, 750, 400));
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("ConfigOK"));
    m_okButton->setGeometry(tw.rect(2300, 2300, 750, 400));
    // As the default button, OK is clicked by Enter in any of the boxes.
    m_okButton->setDefault(true);

    // Tab goes from OK to Cancel, then through the four boxes from top to bottom, starting where
    // the focus is put when the dialog opens.
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_startDateBox);
    setTabOrder(m_startDateBox, m_startTimeBox);
    setTabOrder(m_startTimeBox, m_intervalBox);
    setTabOrder(m_intervalBox, m_serialBox);

    // confirm and cancel are the only places that set the outcome.
    connect(m_okButton, &QPushButton::clicked, this, &DeploymentDialog::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &DeploymentDialog::cancel);

    // The boxes show the parameters as they stand while the dialog is built; call load again to
    // show later changes.
    load();
    m_okButton->setFocus();
}

void DeploymentDialog::load() {
    WindowPlacement::centre(*this);
    const DeploymentParameters& p = m_parameters;
    m_startDateBox->setText(DeploymentText::dateBox(p.startDate));
    m_startTimeBox->setText(DeploymentText::startTimeBox(p.startTime));
    m_intervalBox->setText(DeploymentText::intervalBox(p.sampleInterval));
    m_serialBox->setText(DeploymentText::serialBox(p.nephSerialNumber));
}

void DeploymentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowPlacement::centre(*this); // the frame is known now
    // Focus goes back to OK each time the dialog is shown, whichever box had it before.
    m_okButton->setFocus();
}

void DeploymentDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does what Cancel does: nothing is sent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    // Other keys, and Escape with a modifier, go to QDialog's own handling.
    QDialog::keyPressEvent(event);
}

// Reads all four boxes before storing any of them, so that a box that cannot be read sends
// nothing and leaves the parameters as they were.
bool DeploymentDialog::readBoxes() {
    // The first box that fails, and the message whose %1 receives that box's text.
    struct Refusal {
        QLineEdit* box;
        QString text;
    };
    const auto date = DeploymentText::readDate(m_startDateBox->text());
    const auto start = DeploymentText::readTime(m_startTimeBox->text());
    const auto interval = DeploymentText::readTime(m_intervalBox->text());
    const auto serial = DeploymentText::readSerial(m_serialBox->text());
    std::optional<Refusal> refusal;
    // The boxes are checked from top to bottom, so only the first unreadable box is named, even
    // when several are wrong.
    if (!date)
        refusal =
            Refusal{m_startDateBox, QStringLiteral("The Start Date \"%1\" is not a date.\n"
                                                   "Enter it as mm/dd/yy, for example 03/07/25.")};
    else if (!start)
        refusal =
            Refusal{m_startTimeBox, QStringLiteral("The Start Time \"%1\" is not a time of day.\n"
                                                   "Enter it as hh:mm:ss on a 24-hour clock, "
                                                   "for example 14:30:00.")};
    else if (!interval)
        refusal =
            Refusal{m_intervalBox, QStringLiteral("The Sampling Interval \"%1\" is not a time.\n"
                                                  "Enter it as hh:mm:ss, for example 00:10:00.")};
    else if (!serial)
        refusal =
            Refusal{m_serialBox, QStringLiteral("The Nephelometer Serial Number \"%1\" is not "
                                                "a whole number.\nEnter a number from "
                                                "-2147483648 to 2147483647.")};
    if (refusal) {
        m_prompter.message(refusal->text.arg(refusal->box->text()), Prompter::Buttons::Ok,
                           Prompter::Icon::Warning);
        // Focus and selection put the bad entry in front of the user, ready to be typed over.
        refusal->box->setFocus();
        refusal->box->selectAll();
        return false;
    }
    m_parameters.startDate = *date;
    m_parameters.startTime = *start;
    m_parameters.sampleInterval = *interval;
    m_parameters.nephSerialNumber = *serial;
    return true;
}

void DeploymentDialog::confirm() {
    if (!readBoxes())
        return;
    // Seconds from midnight to the interval time: "00:00:03" gives 3 and is refused, while
    // "00:00:05" passes.
    if (QTime(0, 0).secsTo(m_parameters.sampleInterval) < MinimumIntervalSeconds) {
        m_prompter.message(QStringLiteral("Invalid Sample Interval - must be at least 5 sec"),
                           Prompter::Buttons::Ok, Prompter::Icon::None);
        // readBoxes has already stored the other three values. The interval is raised to 5
        // seconds, and load rewrites all four boxes and centres the window again, leaving the
        // dialog open for another OK.
        m_parameters.sampleInterval = QTime(0, 0, MinimumIntervalSeconds);
        load();
        return;
    }
    // Set before accept, so the caller reads Send through outcome() once exec returns.
    m_outcome = DeploymentOutcome::Send;
    accept();
}

void DeploymentDialog::cancel() {
    // Cancel reads no box, so it changes none of the parameters itself.
    m_outcome = DeploymentOutcome::Cancelled;
    reject();
}
