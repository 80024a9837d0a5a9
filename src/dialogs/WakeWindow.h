#pragma once

#include <QDialog>

class QToolButton;

// The modeless window that wakes a sleeping instrument: one picture, one click. Made on the
// first "SNOOZING" and afterwards only shown and hidden.
class WakeWindow : public QDialog {
    Q_OBJECT
public:
    explicit WakeWindow(QWidget* parent = nullptr);

    static inline const QString Caption = QStringLiteral("WAKE the Sleeping Sensor");
    // Sizes in 1/1440 inch.
    static constexpr int ClientWidth = 3948, ClientHeight = 600;
    static constexpr int ButtonLeft = 1680, ButtonTop = 96, ButtonWidth = 432, ButtonHeight = 420;

    // The button that shows the picture.
    QToolButton* wakeButton() const { return m_wakeButton; }
    // The picture a click on which wakes the instrument (32 by 32, drawn here).
    static QPixmap wakePicture();

signals:
    // The picture was clicked: the instrument is to be woken. The window has put itself away.
    void wakeRequested();

private:
    void pictureClicked();

    QToolButton* m_wakeButton;
};
