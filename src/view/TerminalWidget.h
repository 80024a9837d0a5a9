#pragma once

#include <QWidget>

class TerminalEngine;
class TransferProgress;

// Shows a terminal engine: its screen, and the progress row of a receive with its Cancel. It
// follows the engine's requests for the end of the text, the keyboard and the bell; what the
// user types or pastes leaves as keyTyped, for whoever sends keys.
class TerminalWidget : public QWidget {
    Q_OBJECT
public:
    // The engine must outlive the widget.
    explicit TerminalWidget(TerminalEngine& engine, QWidget* parent = nullptr);

    TransferProgress* progress() const { return m_progress; } // null until a receive starts

signals:
    void keyTyped(int key);

private:
    TransferProgress* m_progress = nullptr;
};
