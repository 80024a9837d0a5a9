#pragma once

#include <QtGlobal>

// What the system knows of a connected TCP socket and how it treats it, by descriptor; the
// parts that Qt does not offer. Outside Linux the queries answer 0 and tuning is Qt's only.
class TcpConnection {
public:
    // Tells the system to keep probing an idle connection and to give up on data the peer
    // does not acknowledge, so that a peer gone without a word (a pulled network cable) shows
    // as a failed connection within half a minute.
    static void noticeSilentPeer(qintptr descriptor);
    // The system reports input only once this many bytes wait (a hang-up or an error at once);
    // 1 reports every arrival.
    static void setReadThreshold(qintptr descriptor, int bytes);
    // Acknowledges at once what has been received: a peer that holds back a small piece until
    // the last one is acknowledged (Nagle's algorithm) need not wait for the system's delayed
    // acknowledgement. Good for this moment only.
    static void acknowledgeNow(qintptr descriptor);
    // Bytes handed to the system that the peer has not yet acknowledged.
    static qint64 unacknowledgedBytes(qintptr descriptor);
    // Half the round trip that the system measures: how long a byte takes to reach the peer.
    static qint64 halfRoundTripNs(qintptr descriptor);
};
