#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Finds the watched prompts in the received byte stream. Prompts are matched case-sensitively
// as Latin-1 bytes, also when split across chunks; every occurrence is reported, overlapping
// ones included, in the order in which they end in the stream (by list index where two end
// at the same byte).
class PromptWatcher {
public:
    // The prompts by their index; empty ones keep their index but never match.
    void setPrompts(const QStringList& prompts);
    void reset() {
        m_tail.clear();
        m_line.clear();
    }

    // The received text of a prompt's line kept for `lines`, at most.
    static constexpr qsizetype LineMax = 200;

    // The indices (from 0) of the prompts completed by these bytes. With `lines`, also the
    // line each one ends, from the last CR or LF before it up to its end.
    QList<int> feed(const QByteArray& bytes, QList<QByteArray>* lines = nullptr);

private:
    QByteArray lineUpTo(const QByteArray& bytes, qsizetype end) const;

    QList<QByteArray> m_prompts;
    qsizetype m_longest = 0;
    QByteArray m_tail; // the last (longest - 1) bytes seen
    QByteArray m_line; // what came since the last line end, at most LineMax bytes
};
