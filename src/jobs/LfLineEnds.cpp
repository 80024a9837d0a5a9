/*
 * Converts line ends piece by piece, holding a CR across calls until the next byte shows whether
 * an LF follows it.
 */
#include "LfLineEnds.h"

QByteArray LfLineEnds::feed(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 1);
    for (const char c : bytes) {
        // A held CR becomes an LF whatever follows it: "a\r" then "\nb" gives "a", then "\nb".
        if (m_heldCr) {
            m_heldCr = false;
            out += '\n';
            if (c == '\n')
                continue; // CR LF: one line end
        }
        if (c == '\r')
            m_heldCr = true;
        else
            out += c;
    }
    if (!out.isEmpty()) {
        m_any = true;
        m_lastLf = out.endsWith('\n');
    }
    return out;
}

QByteArray LfLineEnds::finish() {
    const bool held = m_heldCr;
    m_heldCr = false;
    // Text that ended without a line end gets one: "ok" gives "ok\n".
    if (held || (m_any && !m_lastLf)) {
        m_any = true;
        m_lastLf = true;
        return QByteArrayLiteral("\n");
    }
    return QByteArray();
}
