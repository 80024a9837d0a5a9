#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>
#include <functional>

class Prompter;
class QButtonGroup;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TerminalControl;
class SessionView;

// "CommPort Properties": port, line settings, flow control and echo. OK applies them to the
// terminal at once and saves them for the next start; Cancel changes nothing.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(TerminalControl& comm, SessionView& view, Prompter& prompter,
                     QWidget* parent = nullptr);

    // Fills the lists and sets the presets; run each time the dialog opens.
    void LoadPropertySettings();

    qint16 FlowChoice = 1;
    bool EchoChoice = false;

    QTabWidget* tabSettings = nullptr;
    QFrame* fraSettings = nullptr;
    QComboBox* cboPort = nullptr;
    QComboBox* cboSpeed = nullptr;
    QComboBox* cboDataBits = nullptr;
    QComboBox* cboParity = nullptr;
    QComboBox* cboStopBits = nullptr;
    QRadioButton* optEcho[2] = {};
    QRadioButton* optFlow[4] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Where OK saves each key of the section "Properties"; the program's settings store by
    // default. Tests record the writes.
    std::function<void(const QString& key, const QString& value)> saveSetting;

public slots:
    void optFlow_Click(int index);
    void optEcho_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void changePort();
    void showLineState();
    bool attempt(const std::function<void()>& step);

    TerminalControl& m_comm;
    SessionView& m_view;
    Prompter& m_prompter;
};
