/*
 * Counts what a job's procedure has done. A download's figures are read live from the receive,
 * which is watched through a QPointer that turns null once the transfer is deleted.
 */
#include "JobTally.h"

void JobTally::transferFinished(bool ok, const QString& sentence) {
    m_transferEnded = true;
    m_transferWhole = ok;
    if (m_transfer) {
        m_transferMs = m_transfer->elapsedMs();
        m_blocks = m_transfer->progress().blocks;
    }
    // The note is kept only for a failed receive that brought blocks; with none, there is nothing
    // to point to.
    if (!ok && m_blocks > 0)
        m_keptBlocksNote = sentence;
}

std::optional<TransferFigures> JobTally::figures(bool download, qint64 announcedBytes) const {
    TransferFigures f;
    if (download) {
        if (!m_transfer)
            return std::nullopt;
        f.bytes = m_transfer->progress().bytes;
        f.blocks = m_transfer->progress().blocks;
        f.total = announcedBytes;
        f.elapsedMs = m_transfer->elapsedMs();
    } else {
        f.bytes = m_dumped;
        f.elapsedMs = m_running.elapsed();
    }
    return f;
}
