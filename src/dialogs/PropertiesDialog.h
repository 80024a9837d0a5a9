#pragma once

#include "FlowControl.h"
#include "PortProperties.h"
#include "SerialDevice.h"

#include <QDialog>
#include <QString>

class Prompter;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// "CommPort Properties": port, line settings, flow control and echo, with the line as it is
// beside them. It applies nothing itself: OK closes it accepted, unless the start's refusal
// names a reason, which is shown through the prompter while the choice stays in front of the
// user; the choice is the caller's to apply.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // The port in use, its devices and the echo choice preset the dialog; the line settings
    // always start from the preset and the flow control from Xon/Xoff, whatever the line has.
    PropertiesDialog(PortPropertiesStart start, Prompter& prompter, QWidget* parent = nullptr);

    // Fills the lists and sets the presets; run each time the dialog opens.
    void fillChoices();
    PortPropertiesChoice choice() const;

    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* portList() const { return m_portList; }
    QComboBox* speedList() const { return m_speedList; }
    QComboBox* dataBitsList() const { return m_dataBitsList; }
    QComboBox* parityList() const { return m_parityList; }
    QComboBox* stopBitsList() const { return m_stopBitsList; }
    QComboBox* deviceList() const { return m_deviceList; }
    QLabel* lineNowLabel() const { return m_lineNowLabel; }
    // How a device found is shown in the list: its path, then its description.
    static QString deviceItemText(const SerialDevice& device);
    static inline const QString DeviceSeparator = QStringLiteral(" \u2014 ");
    static constexpr int DeviceRowUnits = 480;    // the height the device row adds
    static constexpr int ReconnectRowUnits = 300; // and the reconnect check box below it
    QCheckBox* reconnectBox() const { return m_reconnectBox; }
    QRadioButton* echoOption(int index) const { return m_echoOptions[index]; } // 0 Off, 1 On
    QRadioButton* flowOption(FlowControl mode) const { return m_flowOptions[int(mode)]; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // OK: closes the dialog accepted unless the choice is refused.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void chooseFlow(int index);
    void chooseEcho(int index);
    void showPortDevice();
    QString chosenDevice() const;

    PortPropertiesStart m_start;
    Prompter& m_prompter;
    FlowControl m_flowChoice = FlowControl::XonXoff;
    bool m_echoChoice = false;

    QTabWidget* m_tabs = nullptr;
    QFrame* m_settingsFrame = nullptr;
    QComboBox* m_portList = nullptr;
    QComboBox* m_speedList = nullptr;
    QComboBox* m_dataBitsList = nullptr;
    QComboBox* m_parityList = nullptr;
    QComboBox* m_stopBitsList = nullptr;
    QComboBox* m_deviceList = nullptr;
    QLabel* m_lineNowLabel = nullptr;
    QCheckBox* m_reconnectBox = nullptr;
    QRadioButton* m_echoOptions[2] = {};
    QRadioButton* m_flowOptions[4] = {};
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
