#pragma once

#include <QLabel>
#include <QToolBar>

class Session;

// One of the two connection indicator images; a click on it is reported.
class IndicatorImage : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// tbrToolBar: eleven items (buttons and separators) and, inside it, the connection indicator
// Frame1 with the images imgConnected and imgNotConnected. Each button is made and wired from
// one row of a table; a click on either image toggles the connection.
class SessionToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int IndicatorUnits = 240; // Frame1 is 240 by 240 units

    // The session must outlive the toolbar.
    SessionToolBar(double dpi, Session& session, QWidget* parent = nullptr);

    QWidget* indicatorFrame() const { return m_indicatorFrame; }
    IndicatorImage* image(bool connected) const {
        return connected ? m_connectedImage : m_notConnectedImage;
    }
    void setIndicator(bool connected); // brings that image to the front
    bool indicatorShowsConnected() const;
    // Open Log File while no capture runs, Close Log File while one does.
    void showCapture(bool capturing);

private:
    QAction* m_openLog = nullptr;
    QAction* m_closeLog = nullptr;
    QWidget* m_indicatorFrame = nullptr;
    IndicatorImage* m_connectedImage = nullptr;
    IndicatorImage* m_notConnectedImage = nullptr;
};
