#pragma once

#include "TransferFigures.h"
#include "XmodemTransfer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <optional>

// What a job's procedure has done so far: the receive it runs, or the text it has dumped. The
// progress shown while it runs and the summary at its end are read from here.
class JobTally {
public:
    void procedureStarted() { m_running.start(); }
    void dumped(qint64 bytes) { m_dumped += bytes; }
    void transferStarted(XmodemTransfer* transfer) { m_transfer = transfer; }
    // Keeps the receive's figures; a failure after blocks came is kept as a sentence, since
    // those blocks were kept beside the target and the message says where.
    void transferFinished(bool ok, const QString& sentence);

    bool transferEnded() const { return m_transferEnded; }
    // The receive ended with all of the data in the target.
    bool transferWhole() const { return m_transferWhole; }
    const QString& keptBlocksNote() const { return m_keptBlocksNote; }
    qint64 transferMs() const { return m_transferMs; }
    qint64 blocks() const { return m_blocks; }
    // A download's figures while its receive runs (none before), or a dump's.
    std::optional<TransferFigures> figures(bool download, qint64 announcedBytes) const;

private:
    QPointer<XmodemTransfer> m_transfer;
    QElapsedTimer m_running; // since the procedure began
    qint64 m_dumped = 0;
    bool m_transferEnded = false;
    bool m_transferWhole = false;
    QString m_keptBlocksNote;
    qint64 m_transferMs = 0;
    qint64 m_blocks = 0;
};
