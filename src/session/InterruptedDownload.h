#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class DownloadActions;
class Prompter;
class TerminalEngine;

// A download that a lost line cut off. The instrument runs on its own battery: when only the
// adapter went, it is still in its XMODEM send at the download's speed when the line returns,
// and would answer nothing readable until its retries ran out. So, before it is greeted, it is
// cancelled at that speed as our own cancel does, and followed back to its console speed when
// it says so, or after a quiet time (then at the console speed anyway).
class InterruptedDownload : public QObject {
    Q_OBJECT
public:
    // Nothing heard for this long after the cancel: the instrument is not sending (any more).
    static constexpr int QuietMs = 2000;
    // The longest the line stays at the download's speed for the cancel, whatever comes.
    static constexpr int LongestMs = 15000;

    InterruptedDownload(TerminalEngine& terminal, DownloadActions& download, Prompter& prompter);

    // The line went away by itself; the instrument had begun a download (the line went to the
    // download's speed for it) when it did.
    void lineLost(bool downloadBegun);
    // The line was opened or closed by other means than the return: nothing is to be ended.
    void forget();
    // Shorter waits, for tests.
    void setWaits(int quietMs, int longestMs) {
        m_quietMs = quietMs;
        m_longestMs = longestMs;
    }
    // A download was cut off and is not ended yet on the instrument.
    bool pending() const { return m_pending; }
    // The instrument is being followed back to its console speed.
    // What it sends meanwhile is no answer at the console speed.
    bool ending() const { return m_ending; }

    // The line is back: ends a download that was cut off, then greets; greets at once when
    // none was. A failure is shown once.
    void endThenGreet(std::function<void()> greet);
    // The instrument said it goes back to its console speed; false when nothing awaited that.
    bool instrumentBack();

private:
    void heard();
    void finish();

    TerminalEngine& m_terminal;
    DownloadActions& m_download;
    Prompter& m_prompter;
    std::function<void()> m_greet;
    bool m_pending = false;
    bool m_ending = false;
    QTimer m_quiet;
    QTimer m_longest;
    int m_quietMs = QuietMs;
    int m_longestMs = LongestMs;
    QMetaObject::Connection m_listening;
};
