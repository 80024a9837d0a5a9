#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;
class QPushButton;
class XmodemTransfer;

// The progress of a receive, shown inside the terminal window: what arrives where, bytes,
// blocks, rate, elapsed time and retries, with a Cancel that cancels the sender properly.
class TransferProgress : public QFrame {
    Q_OBJECT
public:
    explicit TransferProgress(QWidget* parent = nullptr);

    // Shows the transfer's figures until it ends; the widget hides itself then.
    void follow(XmodemTransfer* transfer);
    // The figures line as shown, e.g. "1,024 bytes  1 blocks  ...".
    QString figures() const;
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void refresh();

    QPointer<XmodemTransfer> m_transfer;
    QLabel* m_title;
    QLabel* m_figures;
    QPushButton* m_cancel;
    QTimer m_refresh;
};
