#pragma once

#include <QFrame>
#include <QHash>
#include <QString>

class QLineEdit;
class QPushButton;

// The command panel Frame2: the clock box and the column of coloured one-click buttons.
// It only shows them; the window decides what a click does.
class CommandPanel : public QFrame {
    Q_OBJECT
public:
    // Design size in units of 1/1440 inch.
    static constexpr int DesignWidth = 2000;
    static constexpr int DesignHeight = 3852;

    // dpi converts the design places to pixels.
    explicit CommandPanel(double dpi, QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const { return m_buttons.value(name); }
    const QStringList& buttonNames() const { return m_names; }
    QLineEdit* showSysTime() const { return m_showSysTime; }

signals:
    // A click on the panel between its controls.
    void backgroundClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QHash<QString, QPushButton*> m_buttons;
    QStringList m_names;
    QLineEdit* m_showSysTime = nullptr;
};
