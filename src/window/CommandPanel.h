#pragma once

#include <QFrame>
#include <QRgb>
#include <span>

class QLineEdit;
class Session;

// The command panel Frame2: the clock box and the column of coloured one-click buttons. Each
// button is one row of a table, which gives its look and what a click does on the session.
class CommandPanel : public QFrame {
    Q_OBJECT
public:
    // Design size in units of 1/1440 inch.
    static constexpr int DesignWidth = 2000;
    static constexpr int DesignHeight = 3852;

    struct Button {
        const char* name; // the design's name, the button's objectName
        const char* caption;
        const char* tooltip;
        QRgb colour;
        int left, top, width, height; // in units of 1/1440 inch
        void (*click)(Session&);
    };
    static std::span<const Button> buttons();

    // dpi converts the design places to pixels. The session must outlive the panel.
    CommandPanel(double dpi, Session& session, QWidget* parent = nullptr);

    QLineEdit* clockBox() const { return m_clockBox; }

protected:
    // A click on the panel between its controls: the connection guard speaks.
    void mousePressEvent(QMouseEvent* event) override;

private:
    Session& m_session;
    QLineEdit* m_clockBox = nullptr;
};
