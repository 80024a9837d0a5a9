/*
 * Builds and runs the CommPort Properties dialog. The constructor builds every control at fixed
 * design places, centres the window and calls fillChoices. fillChoices lists the ports, speeds,
 * data bits, parities, stop bits and devices, presets them and writes the line's present state
 * beside the port. Clicks on the echo and flow options go to chooseEcho and chooseFlow, which keep
 * the choice in members. choice() gathers these with the lists' current entries, the device and
 * the reconnect box. OK goes through accept, which asks the start's refusal about that choice
 * before closing the dialog accepted.
 */
#include "PropertiesDialog.h"

#include "AppSettings.h"
#include "LineSettings.h"
#include "Prompter.h"
#include "PropertiesIcon.h"
#include "PropertyChoices.h"
#include "Twips.h"
#include "WindowPlacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

PropertiesDialog::PropertiesDialog(PortPropertiesStart start, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_start(std::move(start)), m_prompter(prompter) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CommPort Properties"));
    setWindowIcon(PropertiesIcon::icon());
    // Fixed dialog frame, no minimize or maximize; as an owned dialog it has no task bar entry.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The controls must exist before fillChoices, which fills and presets them.
    buildControls();

    // Load step.
    WindowPlacement::centre(*this);
    fillChoices();
}

void PropertiesDialog::buildControls() {
    // The places were laid out for an 8-point dialog font; a larger one would not fit.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    const Twips tw = Twips::forWidget(parentWidget());
    // Taller than the design by the device and reconnect rows at the bottom of the tab.
    constexpr int added = DeviceRowUnits + ReconnectRowUnits;
    // The added rows make the design height 4260 + 480 + 300 = 5040 units; the tab widget grows by
    // the same 780.
    setFixedSize(tw.size(6012, 4260 + added));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabSettings"));
    m_tabs->setGeometry(tw.rect(90, 105, 5820, 4065 + added));
    // Created without a parent; addTab makes the tab widget its parent.
    auto* page = new QWidget;
    m_tabs->addTab(page, QStringLiteral("Properties"));

    // The frame lies on the tab's client area, at its top left, keeping its own size.
    m_settingsFrame = new QFrame(page);
    m_settingsFrame->setObjectName(QStringLiteral("fraSettings"));
    m_settingsFrame->setFrameShape(QFrame::NoFrame);
    m_settingsFrame->setGeometry(QRect(QPoint(0, 0), tw.size(5445, 3495)));
    m_settingsFrame->raise();

    // Each helper creates a child of the widget passed in, which owns and deletes it.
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
        auto* g = new QGroupBox(caption, m_settingsFrame);
        g->setGeometry(place);
        return g;
    };
    auto option = [&](QWidget* in, const QString& text, QRect place) {
        auto* o = new QRadioButton(text, in);
        o->setGeometry(place);
        return o;
    };

    label(m_settingsFrame, QStringLiteral("Port:"), tw.rect(330, 180, 495, 315));
    m_portList = list(m_settingsFrame, "cboPort", tw.rect(900, 150, 1425, 315));
    // Beside the port, what OK changes: the presets below are not the line's own settings.
    m_lineNowLabel = label(m_settingsFrame, QString(), tw.rect(2400, 30, 3030, 600));
    // Empty here; fillChoices writes the line's present state into it.
    m_lineNowLabel->setObjectName(QStringLiteral("lblLineNow"));
    m_lineNowLabel->setWordWrap(true);

    QGroupBox* speed = frame(QStringLiteral("Maximum Speed"), tw.rect(180, 630, 2340, 870));
    m_speedList = list(speed, "cboSpeed", tw.rect(375, 330, 1695, 315));

    // The & marks the letter of the group's keyboard shortcut.
    QGroupBox* echo = frame(QStringLiteral("&Echo"), tw.rect(2595, 630, 1590, 870));
    m_echoOptions[0] = option(echo, QStringLiteral("Off"), tw.rect(135, 360, 615, 315));
    m_echoOptions[1] = option(echo, QStringLiteral("On"), tw.rect(795, 420, 555, 195));

    QGroupBox* connection =
        frame(QStringLiteral("Connection Preferences"), tw.rect(180, 1635, 2325, 1770));
    label(connection, QStringLiteral("Data Bits:"), tw.rect(180, 375, 825, 285));
    m_dataBitsList = list(connection, "cboDataBits", tw.rect(1050, 330, 1140, 315));
    label(connection, QStringLiteral("Parity:"), tw.rect(180, 855, 615, 285));
    m_parityList = list(connection, "cboParity", tw.rect(1050, 810, 1140, 315));
    label(connection, QStringLiteral("Stop Bits:"), tw.rect(180, 1320, 885, 285));
    m_stopBitsList = list(connection, "cboStopBits", tw.rect(1050, 1260, 1140, 315));

    QGroupBox* flow = frame(QStringLiteral("&Flow Control"), tw.rect(2595, 1635, 1620, 1770));
    // The four texts must come in FlowControl's order. The button at position i gets id i, and
    // chooseFlow reads that id back as FlowControl(i).
    const QStringList flows = PropertyChoices::flowControls();
    m_flowOptions[0] = option(flow, flows[0], tw.rect(180, 345, 855, 255));
    m_flowOptions[1] = option(flow, flows[1], tw.rect(180, 645, 1095, 255));
    m_flowOptions[2] = option(flow, flows[2], tw.rect(180, 945, 735, 255));
    m_flowOptions[3] = option(flow, flows[3], tw.rect(180, 1245, 1155, 255));

    m_okButton = new QPushButton(QStringLiteral("OK"), m_settingsFrame);
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_okButton->setGeometry(tw.rect(4335, 705, 1080, 300));
    // As the default button, OK is clicked by Enter, which still goes through accept and its
    // refusal check.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), m_settingsFrame);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    m_cancelButton->setGeometry(tw.rect(4335, 1065, 1080, 300));

    // The device the selected port stands for: one of those found, or any path typed in.
    m_deviceList = list(page, "cboDevice", tw.rect(900, 3525, 4515, 315));
    label(page, QStringLiteral("&Device:"), tw.rect(150, 3555, 740, 315))->setBuddy(m_deviceList);
    // Editable, so that a path that was not found can be typed. NoInsert keeps typed text out of
    // the items, which lets chosenDevice tell a listed device from a typed path.
    m_deviceList->setEditable(true);
    m_deviceList->setInsertPolicy(QComboBox::NoInsert);
    m_deviceList->setToolTip(QStringLiteral("The device that the selected port opens"));
    // Connected before fillChoices fills the port list, so filling the list and every later change
    // of port put that port's device in the device box.
    connect(m_portList, &QComboBox::currentIndexChanged, this, &PropertiesDialog::showPortDevice);
    m_reconnectBox = new QCheckBox(QStringLiteral("&Reconnect when the device returns"), page);
    m_reconnectBox->setObjectName(QStringLiteral("chkReconnect"));
    m_reconnectBox->setGeometry(tw.rect(900, 3900, 4515, 285));
    m_reconnectBox->setToolTip(QStringLiteral("When the line is lost, wait for the device and "
                                              "open the line again when it is back"));

    // The dialog owns both groups. Their ids are the indices into the option arrays, with 0 for
    // Off and 1 for On in the echo group.
    auto* echoGroup = new QButtonGroup(this);
    auto* flowGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_echoOptions[i]->setObjectName(QStringLiteral("optEcho%1").arg(i));
        echoGroup->addButton(m_echoOptions[i], i);
    }
    for (int i = 0; i < 4; ++i) {
        m_flowOptions[i]->setObjectName(QStringLiteral("optFlow%1").arg(i));
        flowGroup->addButton(m_flowOptions[i], i);
    }
    connect(echoGroup, &QButtonGroup::idClicked, this, &PropertiesDialog::chooseEcho);
    connect(flowGroup, &QButtonGroup::idClicked, this, &PropertiesDialog::chooseFlow);
    // Connected through a pointer to the virtual QDialog::accept, so OK runs the override with its
    // refusal check. Cancel rejects at once, with no check.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void PropertiesDialog::fillChoices() {
    // Each list is cleared first, so running fillChoices again does not list entries twice.
    m_portList->clear();
    m_portList->addItems(PropertyChoices::ports());
    m_speedList->clear();
    m_speedList->addItems(PropertyChoices::speeds());
    m_dataBitsList->clear();
    m_dataBitsList->addItems(PropertyChoices::dataBits());
    m_parityList->clear();
    m_parityList->addItems(PropertyChoices::parities());
    m_stopBitsList->clear();
    m_stopBitsList->addItems(PropertyChoices::stopBits());

    // Always the preset, not the line's own settings.
    const PropertyChoices::Positions p =
        PropertyChoices::positionsFrom(LineSettings::parse(AppSettings::LinePreset).value());
    // The preset's positions are set only after the lists are filled, since an index can only
    // select an entry that exists.
    m_speedList->setCurrentIndex(p.speed);
    m_parityList->setCurrentIndex(p.parity);
    m_dataBitsList->setCurrentIndex(p.dataBits);
    m_stopBitsList->setCurrentIndex(p.stopBits);
    m_deviceList->clear();
    // Items show deviceItemText but carry the bare path as data, which chosenDevice returns.
    for (const SerialDevice& d : m_start.devices)
        m_deviceList->addItem(deviceItemText(d), d.path);
    // Ports count from 1 while the list counts from 0 (choice adds the 1 back). portIndex gives
    // the list index for the start's port.
    m_portList->setCurrentIndex(PropertyChoices::portIndex(m_start.commPort));
    // setCurrentIndex emits nothing when the index is already the current one, so the device box
    // is also filled here explicitly.
    showPortDevice();
    m_reconnectBox->setChecked(m_start.reconnect);
    // Wrapped, the flow control's words stay together on a line of their own; a screen reader
    // is given the plain sentence.
    const QString lineNow = PropertyChoices::lineNow(m_start.line, m_start.flow, m_start.lineOpen);
    // The words after the last ", " are taken as the flow control, and the +2 skips the comma and
    // the blank. For a text ending ", Xon/Xoff", the tail "Xon/Xoff" gets a word joiner after the
    // slash. Without any ", ", lastIndexOf gives -1 and everything after the first character
    // counts as the tail.
    const qsizetype flowWords = lineNow.lastIndexOf(QStringLiteral(", ")) + 2;
    const QString joined = lineNow.mid(flowWords)
                               .replace(u' ', QChar::Nbsp)
                               .replace(u'/', QStringLiteral("/\u2060")); // no break after it
    m_lineNowLabel->setText(lineNow.left(flowWords) + joined);
    // The accessible name keeps ordinary spaces and has no joiners.
    m_lineNowLabel->setAccessibleName(lineNow);

    // Selecting an option here counts as clicking it.
    m_flowOptions[int(FlowControl::XonXoff)]->setChecked(true);
    // setChecked emits no click, so the member is set by calling the handler directly.
    chooseFlow(int(FlowControl::XonXoff));
    // 0 is Off and 1 is On, matching the option ids.
    const int echo = m_start.echo ? 1 : 0;
    m_echoOptions[echo]->setChecked(true);
    chooseEcho(echo);
}

void PropertiesDialog::chooseFlow(int index) {
    // The id is taken as a FlowControl value as it stands, so the order of the buttons and the
    // order of the enum must agree.
    m_flowChoice = FlowControl(index);
}

void PropertiesDialog::chooseEcho(int index) {
    m_echoChoice = index == 1;
}

PortPropertiesChoice PropertiesDialog::choice() const {
    // The port is the list index plus 1, so the first entry is port 1. PropertyChoices joins the
    // four line settings into one settings string.
    return {m_portList->currentIndex() + 1,
            PropertyChoices::settingsString(m_speedList->currentText(), m_parityList->currentText(),
                                            m_dataBitsList->currentText(),
                                            m_stopBitsList->currentText()),
            m_flowChoice,
            m_echoChoice,
            chosenDevice(),
            m_reconnectBox->isChecked()};
}

QString PropertiesDialog::deviceItemText(const SerialDevice& device) {
    // A device with path P and description D shows as P, DeviceSeparator, then D; one without a
    // description shows as its path alone.
    return device.description.isEmpty() ? device.path
                                        : device.path + DeviceSeparator + device.description;
}

void PropertiesDialog::showPortDevice() {
    const int index = m_portList->currentIndex();
    // The start's port devices are looked up by list index; value gives an empty text where there
    // is none, which clears the box.
    m_deviceList->setEditText(m_start.portDevices.value(index));
}

QString PropertiesDialog::chosenDevice() const {
    const QString text = m_deviceList->currentText().trimmed();
    // A trimmed text equal to a listed item gives that item's path, not the shown text with its
    // description; any other text counts as a typed path.
    const int item = m_deviceList->findText(text);
    if (item >= 0)
        return m_deviceList->itemData(item).toString();
    return text; // a path typed in
}

void PropertiesDialog::accept() {
    // Refused while the user still has the choice in front of them, to correct or cancel.
    const QString why = m_start.refusal ? m_start.refusal(choice()) : QString();
    if (!why.isEmpty()) {
        m_prompter.message(why, Prompter::Buttons::Ok, Prompter::Icon::Warning);
        // Returning without QDialog::accept keeps the dialog open with the choice as it was.
        return;
    }
    QDialog::accept();
}

void PropertiesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowPlacement::centre(*this); // the frame is known now
}

void PropertiesDialog::keyPressEvent(QKeyEvent* event) {
    // No button of this dialog answers Escape.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event and not passing it on keeps QDialog's own Escape handling, which
        // would reject the dialog, from running. The dialog then closes only through its buttons
        // or the window's close button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
