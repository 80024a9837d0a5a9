#pragma once

#include "TransferFigures.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;
class QPushButton;
class XmodemTransfer;

// The progress of a receive, shown inside the terminal window: what arrives where, bytes (of
// the size announced, with the share done), blocks, rate, the time left (elapsed time while
// that is not known) and retries, with a Cancel that cancels the sender properly.
class TransferProgress : public QFrame {
    Q_OBJECT
public:
    explicit TransferProgress(QWidget* parent = nullptr);

    // Shows the transfer's figures until it ends; the widget hides itself then.
    void follow(XmodemTransfer* transfer);
    // The figures line as shown, e.g. "91,136 of 262,144 bytes (34%)   89 blocks   ...".
    QString figures() const;
    // The figures line for these figures, in the user's locale.
    static QString figuresText(const TransferFigures& figures, int retries);
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void refresh();

    QPointer<XmodemTransfer> m_transfer;
    QLabel* m_title;
    QLabel* m_figures;
    QPushButton* m_cancel;
    QTimer m_refresh;
};
