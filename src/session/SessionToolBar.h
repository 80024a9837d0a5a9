#pragma once

#include <QHash>
#include <QLabel>
#include <QToolBar>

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
// Frame1 with the images imgConnected and imgNotConnected.
class SessionToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int IndicatorUnits = 240; // Frame1 is 240 by 240 units

    explicit SessionToolBar(double dpi, QWidget* parent = nullptr);

    QAction* button(const QString& key) const { return m_buttons.value(key); }
    QWidget* indicatorFrame() const { return m_frame1; }
    IndicatorImage* image(bool connected) const { return connected ? m_imgConnected : m_imgNot; }
    void setIndicator(bool connected); // brings that image to the front
    bool indicatorShowsConnected() const;

private:
    QHash<QString, QAction*> m_buttons;
    QWidget* m_frame1 = nullptr;
    IndicatorImage* m_imgConnected = nullptr;
    IndicatorImage* m_imgNot = nullptr;
};
