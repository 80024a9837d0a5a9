#include "PropertiesDialog.h"

#include "AppSettings.h"
#include "Module1.h"
#include "PortName.h"
#include "Prompter.h"
#include "PropertiesIcon.h"
#include "PropertyChoices.h"
#include "SessionView.h"
#include "TerminalControl.h"
#include "TerminalError.h"
#include "Twips.h"
#include "WindowPlacement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>

namespace {
// The dialog always starts from these line settings, not from the line's own.
const QString PresetSettings = QStringLiteral("57600,n,8,1");
} // namespace

PropertiesDialog::PropertiesDialog(TerminalControl& comm, SessionView& view, Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent), m_comm(comm), m_view(view), m_prompter(prompter) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CommPort Properties"));
    setWindowIcon(PropertiesIcon::icon());
    // Fixed dialog frame, no minimize or maximize; as an owned dialog it has no task bar entry.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    saveSetting = [](const QString& key, const QString& value) {
        QSettings(AppSettings::fileName(), QSettings::IniFormat)
            .setValue(QStringLiteral("Properties/") + key, value);
    };
    buildControls();

    // Load step.
    WindowPlacement::centre(*this);
    LoadPropertySettings();
}

void PropertiesDialog::buildControls() {
    // The places were laid out for an 8-point dialog font; a larger one would not fit.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    const Twips tw = Twips::forWidget(parentWidget());
    setFixedSize(tw.size(6012, 4260));

    tabSettings = new QTabWidget(this);
    tabSettings->setObjectName(QStringLiteral("tabSettings"));
    tabSettings->setGeometry(tw.rect(90, 105, 5820, 4065));
    auto* page = new QWidget;
    tabSettings->addTab(page, QStringLiteral("Properties"));

    // The frame lies on the tab's client area, at its top left, keeping its own size.
    fraSettings = new QFrame(page);
    fraSettings->setObjectName(QStringLiteral("fraSettings"));
    fraSettings->setFrameShape(QFrame::NoFrame);
    fraSettings->setGeometry(QRect(QPoint(0, 0), tw.size(5445, 3495)));
    fraSettings->raise();

    auto label = [&](QWidget* in, const QString& text, QRect place) {
        auto* l = new QLabel(text, in);
        l->setGeometry(place);
        return l;
    };
    auto list = [&](QWidget* in, const char* name, QRect place) {
        auto* c = new QComboBox(in);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        c->setGeometry(place);
        return c;
    };
    auto frame = [&](const QString& caption, QRect place) {
        auto* g = new QGroupBox(caption, fraSettings);
        g->setGeometry(place);
        return g;
    };
    auto option = [&](QWidget* in, const QString& text, QRect place) {
        auto* o = new QRadioButton(text, in);
        o->setGeometry(place);
        return o;
    };

    label(fraSettings, QStringLiteral("Port:"), tw.rect(330, 180, 495, 315));
    cboPort = list(fraSettings, "cboPort", tw.rect(900, 150, 1425, 315));

    QGroupBox* speed = frame(QStringLiteral("Maximum Speed"), tw.rect(180, 630, 2340, 870));
    cboSpeed = list(speed, "cboSpeed", tw.rect(375, 330, 1695, 315));

    QGroupBox* echo = frame(QStringLiteral("&Echo"), tw.rect(2595, 630, 1590, 870));
    optEcho[0] = option(echo, QStringLiteral("Off"), tw.rect(135, 360, 615, 315));
    optEcho[1] = option(echo, QStringLiteral("On"), tw.rect(795, 420, 555, 195));

    QGroupBox* connection =
        frame(QStringLiteral("Connection Preferences"), tw.rect(180, 1635, 2325, 1770));
    label(connection, QStringLiteral("Data Bits:"), tw.rect(180, 375, 825, 285));
    cboDataBits = list(connection, "cboDataBits", tw.rect(1050, 330, 1140, 315));
    label(connection, QStringLiteral("Parity:"), tw.rect(180, 855, 615, 285));
    cboParity = list(connection, "cboParity", tw.rect(1050, 810, 1140, 315));
    label(connection, QStringLiteral("Stop Bits:"), tw.rect(180, 1320, 885, 285));
    cboStopBits = list(connection, "cboStopBits", tw.rect(1050, 1260, 1140, 315));

    QGroupBox* flow = frame(QStringLiteral("&Flow Control"), tw.rect(2595, 1635, 1620, 1770));
    optFlow[0] = option(flow, QStringLiteral("None"), tw.rect(180, 345, 855, 255));
    optFlow[1] = option(flow, QStringLiteral("Xon/Xoff"), tw.rect(180, 645, 1095, 255));
    optFlow[2] = option(flow, QStringLiteral("RTS"), tw.rect(180, 945, 735, 255));
    optFlow[3] = option(flow, QStringLiteral("Xon/RTS"), tw.rect(180, 1245, 1155, 255));

    cmdOK = new QPushButton(QStringLiteral("OK"), fraSettings);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(tw.rect(4335, 705, 1080, 300));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), fraSettings);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(tw.rect(4335, 1065, 1080, 300));

    auto* echoGroup = new QButtonGroup(this);
    auto* flowGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optEcho[i]->setObjectName(QStringLiteral("optEcho%1").arg(i));
        echoGroup->addButton(optEcho[i], i);
    }
    for (int i = 0; i < 4; ++i) {
        optFlow[i]->setObjectName(QStringLiteral("optFlow%1").arg(i));
        flowGroup->addButton(optFlow[i], i);
    }
    connect(echoGroup, &QButtonGroup::idClicked, this, &PropertiesDialog::optEcho_Click);
    connect(flowGroup, &QButtonGroup::idClicked, this, &PropertiesDialog::optFlow_Click);
    connect(cmdOK, &QPushButton::clicked, this, &PropertiesDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PropertiesDialog::cmdCancel_Click);
}

void PropertiesDialog::LoadPropertySettings() {
    cboPort->clear();
    cboPort->addItems(PropertyChoices::ports());
    cboSpeed->clear();
    cboSpeed->addItems(PropertyChoices::speeds());
    cboDataBits->clear();
    cboDataBits->addItems(PropertyChoices::dataBits());
    cboParity->clear();
    cboParity->addItems(PropertyChoices::parities());
    cboStopBits->clear();
    cboStopBits->addItems(PropertyChoices::stopBits());

    const PropertyChoices::Presets p = PropertyChoices::presetsFrom(PresetSettings);
    cboSpeed->setCurrentIndex(p.speed);
    cboParity->setCurrentIndex(p.parity);
    cboDataBits->setCurrentIndex(p.dataBits);
    cboStopBits->setCurrentIndex(p.stopBits);
    cboPort->setCurrentIndex(PropertyChoices::portIndex(m_comm.commPort()));

    // Selecting an option here counts as clicking it.
    optFlow[1]->setChecked(true);
    optFlow_Click(1);
    const int echo = module1().EchoSetting ? 1 : 0;
    optEcho[echo]->setChecked(true);
    optEcho_Click(echo);
}

void PropertiesDialog::optFlow_Click(int index) {
    FlowChoice = qint16(index);
}

void PropertiesDialog::optEcho_Click(int index) {
    EchoChoice = index == 1;
}

void PropertiesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowPlacement::centre(*this); // the frame is known now
}

void PropertiesDialog::keyPressEvent(QKeyEvent* event) {
    // No button of this dialog answers Escape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs one member call of the terminal; a refusal is shown with its own text and the
// warning icon, and the dialog goes on with the next step.
bool PropertiesDialog::attempt(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const TerminalError& e) {
        m_prompter.message(e.text(), Prompter::Buttons::Ok, Prompter::Icon::Warning);
        return false;
    }
}

void PropertiesDialog::changePort() {
    const int current = PortName::number(m_comm.commPort());
    const int chosen = cboPort->currentIndex() + 1;
    if (chosen == 0 || chosen == current)
        return;
    const bool wasOpen = m_comm.lineOpen();
    if (wasOpen && !attempt([&] { m_comm.setLineOpen(false); })) {
        showLineState();
        return;
    }
    attempt([&] { m_comm.setCommPort(QStringLiteral("COM%1").arg(chosen)); });
    if (wasOpen) {
        attempt([&] { m_comm.setLineOpen(true); });
        showLineState();
    }
}

// After the line was closed and reopened: the menus follow the line; when it could not be
// opened again the window shows it closed, and when it is open the status names the port
// in use.
void PropertiesDialog::showLineState() {
    const bool open = m_comm.lineOpen();
    m_view.setConnectMenus(open);
    m_view.setIndicator(open);
    if (open) {
        m_view.setStatusPanel(QStringLiteral("Status: ") + m_comm.commPort());
    } else {
        m_view.setStatusPanel(QStringLiteral("Status: "));
        m_view.setConnectTimePanel(QString());
    }
}

void PropertiesDialog::cmdOK_Click() {
    module1().EchoSetting = EchoChoice;
    changePort();
    attempt([&] {
        m_comm.setSettings(PropertyChoices::settingsString(
            cboSpeed->currentText(), cboParity->currentText(), cboDataBits->currentText(),
            cboStopBits->currentText()));
    });
    m_view.setSettingsPanel(QStringLiteral("Settings: ") + m_comm.settings());
    attempt([&] { m_comm.setHandshaking(FlowChoice); });

    saveSetting(QStringLiteral("Settings"), m_comm.settings());
    saveSetting(QStringLiteral("CommPort"), m_comm.commPort());
    saveSetting(QStringLiteral("Handshaking"), QString::number(m_comm.handshaking()));
    saveSetting(QStringLiteral("Echo"),
                module1().EchoSetting ? QStringLiteral("True") : QStringLiteral("False"));
    accept();
}

void PropertiesDialog::cmdCancel_Click() {
    reject();
}
