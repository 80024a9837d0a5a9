#pragma once

#include <QDialog>

class QToolButton;
class TerminalControl;

// The modeless window that wakes a sleeping instrument: one picture, one click. Made on the
// first "SNOOZING" and afterwards only shown and hidden.
class WakeWindow : public QDialog {
    Q_OBJECT
public:
    explicit WakeWindow(TerminalControl& comm, QWidget* parent = nullptr);

    static inline const QString Caption = QStringLiteral("WAKE the Sleeping Sensor");
    // Sizes in 1/1440 inch.
    static constexpr int ClientWidth = 3948, ClientHeight = 600;
    static constexpr int PicLeft = 1680, PicTop = 96, PicWidth = 432, PicHeight = 420;

    QToolButton* wakeUpPic() const { return m_pic; }
    // The picture a click on which wakes the instrument (32 by 32, drawn here).
    static QPixmap wakePicture();

public slots:
    // Sends the wake sequence, hands the keyboard back to the terminal and puts the window
    // away.
    void WakeUpPic_Click();

private:
    TerminalControl& m_comm;
    QToolButton* m_pic;
};
