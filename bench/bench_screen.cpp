// Feeds 64 MiB of instrument-like text through the screen model and the prompt watcher in
// the chunk size a serial read delivers; prints the rate and the peak memory.
#include "PromptWatcher.h"
#include "Screen.h"
#include "ZorvPrompts.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

static long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

static QByteArray noise() {
    // Line noise: every byte value, escapes included, few line feeds.
    QByteArray block(1 << 20, '\0');
    quint32 x = 12345;
    for (char& c : block) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return block;
}

int main(int argc, char** argv) {
    const qint64 total = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 64) << 20;
    const bool noisy = argc > 2 && QByteArray(argv[2]) == "noise";
    // One block of records as a text dump sends them, with a few prompts and escapes.
    QByteArray block = noisy ? noise() : QByteArray();
    for (int i = 0; block.size() < (1 << 20); ++i) {
        block += QByteArray::number(i) + "  12/13/2026 10:" + QByteArray::number(i % 60) + ":00  " +
                 QByteArray::number(12.5 + i % 97 * 0.125, 'f', 3) + "  " +
                 QByteArray::number(0.0312 * (i % 13), 'f', 4) + "\t1234\r\n";
        if (i % 500 == 0)
            block += "OK\r\n";
        if (i % 2000 == 0)
            block += "\x1b[1mSNOOZING\x1b[0m\r\n\x07";
    }
    Screen screen;
    PromptWatcher watcher;
    watcher.setPrompts(ZorvProtocol::promptTexts());
    const long rssBefore = peakRssKiB();
    constexpr int Chunk = 512; // QSerialPort's read size
    qint64 fed = 0;
    qint64 prompts = 0;
    QElapsedTimer clock;
    clock.start();
    while (fed < total) {
        for (qsizetype at = 0; at < block.size() && fed < total; at += Chunk) {
            const QByteArray chunk = block.mid(at, Chunk);
            screen.feed(chunk);
            prompts += watcher.feed(chunk).size();
            fed += chunk.size();
        }
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qsizetype textSize = screen.text().size();
    std::printf("%s: fed %.1f MiB in %.3f s: %.1f MB/s (%.1f MiB/s)\n",
                noisy ? "random bytes" : "instrument text", double(fed) / (1 << 20), seconds,
                double(fed) / 1e6 / seconds, double(fed) / (1 << 20) / seconds);
    std::printf("prompts found: %lld; screen: %d lines, %lld chars\n", prompts, screen.lineCount(),
                (long long)textSize);
    std::printf("peak RSS: %.1f MiB (%.1f MiB before feeding)\n", peakRssKiB() / 1024.0,
                rssBefore / 1024.0);
    return 0;
}
