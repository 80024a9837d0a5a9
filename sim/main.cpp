/*
 * Reads the command line into SimHost options, checks the values and the pairs of options that
 * depend on each other, and opens the simulated device. It prints the device path as the first
 * line and returns whatever SimHost::run() returns. Exit status 2 means bad usage and 1 means the
 * device could not be opened.
 */
#include "SimHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

// zorv-sim: the simulated ZORV on a pseudo-terminal. Prints the device path (or its link) on
// the first line of standard output, then serves until SIGTERM, SIGINT or end of standard
// input; each unplugging and return is a further line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorv-sim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "The simulated ZORV instrument on a pseudo-terminal. Prints the device path (with "
        "--link, the link) on the first line, then serves until SIGTERM, SIGINT or end of "
        "standard input.\n"
        "Like a USB adapter it can be pulled out and plugged in again: SIGUSR1 pulls it out "
        "(the other side sees a hang-up, the link goes), SIGUSR2 plugs it in on a new "
        "pseudo-terminal (the link comes back); --unplug-after and --return-after do it on a "
        "clock. Each change is a line: \"unplugged\", or \"back on DEVICE\"; so is falling asleep "
        "and waking: \"asleep\", \"awake\"."));
    p.addHelpOption();
    const QCommandLineOption records(QStringLiteral("records"), "Logged records (16 bytes each).",
                                     "N", QString::number(SimRecords::DefaultCount));
    const QCommandLineOption seed(QStringLiteral("seed"), "Seed of the record set.", "S",
                                  QString::number(SimRecords::DefaultSeed));
    const QCommandLineOption snooze(QStringLiteral("snooze-after"),
                                    "Report SNOOZING and sleep after this many idle seconds "
                                    "(0: never).",
                                    "SECONDS", "0");
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  "Hold output to the line speed (bytes/s = baud/10).");
    const QCommandLineOption burst(QStringLiteral("burst"),
                                   "With --pace: hand output over in bursts of N bytes, each "
                                   "when its last byte is due (a UART's receive FIFO: about 14, "
                                   "a USB adapter: 62 to 64).",
                                   "N", "1");
    const QCommandLineOption xmodemOnly(
        QStringLiteral("xmodem-only"),
        "No console: send the records by XMODEM-1K at 115200 baud on each 'C' or NAK, for a "
        "receiver such as lrzsz's rx.");
    const QCommandLineOption log(QStringLiteral("log"),
                                 "Write every received byte with its time "
                                 "(microseconds since start, hex byte, the speed the other "
                                 "side had set) to FILE.",
                                 "FILE");
    const QCommandLineOption corrupt(QStringLiteral("corrupt-block"),
                                     "Send XMODEM block K once corrupted.", "K");
    const QCommandLineOption repeat(QStringLiteral("repeat-block"), "Send XMODEM block K twice.",
                                    "K");
    const QCommandLineOption stall(QStringLiteral("stall-block"),
                                   "Stop half-way through XMODEM block K once.", "K");
    const QCommandLineOption cancel(QStringLiteral("cancel-block"),
                                    "Cancel the transfer at XMODEM block K.", "K");
    const QCommandLineOption strayEot(QStringLiteral("stray-eot"),
                                      "Line noise: an EOT just before XMODEM block K (1: before "
                                      "the first block).",
                                      "K");
    const QCommandLineOption skip(QStringLiteral("skip-block"),
                                  "Never send XMODEM block K: the next one goes in its place.",
                                  "K");
    const QCommandLineOption hangupBlock(QStringLiteral("hangup-block"),
                                         "Close the line half-way through XMODEM block K.", "K");
    const QCommandLineOption noSwitchBack(
        QStringLiteral("no-switch-back"),
        "Return to 9600 baud after a download without announcing it.");
    const QCommandLineOption muteAfter(
        QStringLiteral("mute-after-switch-back"),
        "Say \"Setting to 9600 baud\" after a download, then answer nothing at all.");
    const QCommandLineOption promptText(QStringLiteral("prompt"),
                                        "The console prompt (empty: none).", "TEXT",
                                        QString::fromLatin1(ZorvEngine::Prompt));
    const QCommandLineOption noise(QStringLiteral("noise"),
                                   "Line noise: corrupt an occasional sent byte.");
    const QCommandLineOption hangup(QStringLiteral("hangup-after"),
                                    "Close the line after S seconds, like a pulled cable.", "S");
    const QCommandLineOption link(QStringLiteral("link"),
                                  "Serve through a symbolic link at PATH (replacing a link "
                                  "there, never another file), removed while unplugged and on "
                                  "exit.",
                                  "PATH");
    const QCommandLineOption unplugAfter(QStringLiteral("unplug-after"),
                                         "Pull the adapter out after S seconds plugged in.", "S");
    const QCommandLineOption returnAfter(QStringLiteral("return-after"),
                                         "Plug it in again after S seconds out (without this, "
                                         "only SIGUSR2 does).",
                                         "S");
    const QCommandLineOption unplugs(QStringLiteral("unplugs"),
                                     "How many times --unplug-after pulls it out (0: again "
                                     "and again).",
                                     "N", "1");
    const QCommandLineOption consoleSpeed(
        QStringLiteral("console-speed"),
        "The console speaks BAUD from the start, and a line at another speed hears only "
        "garbage (by default it answers at any speed until its first download, then at 9600).",
        "BAUD");
    const QCommandLineOption serial(QStringLiteral("neph-sn"), "Nephelometer serial number.", "N",
                                    "987");
    p.addOptions({records,    seed,     snooze,    pace,        burst,
                  xmodemOnly, log,      corrupt,   repeat,      stall,
                  cancel,     strayEot, skip,      hangupBlock, noSwitchBack,
                  noise,      hangup,   link,      unplugAfter, returnAfter,
                  unplugs,    serial,   muteAfter, promptText,  consoleSpeed});
    p.process(app);

    // Parses any option as a number and exits with status 2 when it is unreadable or below `min`.
    // Callers cast the result, so fractions are truncated for counts (2.7 records becomes 2) but
    // kept for seconds.
    auto number = [&](const QCommandLineOption& o, double min) {
        bool ok = false;
        const double v = p.value(o).toDouble(&ok);
        if (!ok || v < min) {
            std::fprintf(stderr, "zorv-sim: bad value for --%s: %s\n",
                         qPrintable(o.names().first()), qPrintable(p.value(o)));
            std::exit(2);
        }
        return v;
    };

    SimHost::Options o;
    o.engine.records = int(number(records, 0));
    // The limit matches the engine's logging cap of 16384 records.
    if (o.engine.records > 16384) {
        std::fprintf(stderr, "zorv-sim: at most 16384 records fit in the memory\n");
        return 2;
    }
    o.engine.seed = quint32(number(seed, 0));
    // Snooze seconds may be fractional: 1.5 becomes 1500 ms, and 0 turns snoozing off.
    o.engine.snoozeAfterMs = qint64(number(snooze, 0) * 1000);
    o.engine.announceSwitchBack = !p.isSet(noSwitchBack);
    o.engine.muteAfterSwitchBack = p.isSet(muteAfter);
    // An empty --prompt value gives an empty prompt, so the console shows none.
    o.engine.prompt = p.value(promptText).toLatin1();
    o.engine.nephSerial = int(number(serial, 0));
    const QDateTime now = QDateTime::currentDateTime();
    // The local wall-clock time is labelled UTC, so the simulated instrument shows the host's
    // local time without any zone arithmetic.
    o.engine.clock = QDateTime(now.date(), now.time(), Qt::UTC);
    if (p.isSet(corrupt))
        o.engine.faults.corruptBlock = int(number(corrupt, 1));
    if (p.isSet(repeat))
        o.engine.faults.repeatBlock = int(number(repeat, 1));
    if (p.isSet(stall))
        o.engine.faults.stallBlock = int(number(stall, 1));
    if (p.isSet(cancel))
        o.engine.faults.cancelBlock = int(number(cancel, 1));
    if (p.isSet(strayEot))
        o.engine.faults.strayEotBlock = int(number(strayEot, 1));
    if (p.isSet(skip))
        o.engine.faults.skipBlock = int(number(skip, 1));
    if (p.isSet(hangupBlock))
        o.engine.faults.hangupBlock = int(number(hangupBlock, 1));
    o.pace = p.isSet(pace);
    // The default value "1" is always parsed, but only a --burst given explicitly is checked
    // against --pace.
    o.burst = int(number(burst, 1));
    if (p.isSet(burst) && !o.pace) {
        std::fprintf(stderr, "zorv-sim: --burst needs --pace\n");
        return 2;
    }
    o.engine.xmodemOnly = p.isSet(xmodemOnly);
    if (p.isSet(consoleSpeed)) {
        // The console speed must be at least 1. Any positive value replaces the default of 9600
        // and locks the speed from the start.
        o.engine.consoleBaud = int(number(consoleSpeed, 1));
        if (o.engine.xmodemOnly) {
            std::fprintf(stderr, "zorv-sim: --console-speed has no console with --xmodem-only\n");
            return 2;
        }
    }
    o.noise = p.isSet(noise);
    o.logPath = p.value(log);
    if (p.isSet(hangup))
        o.hangupAfterMs = qint64(number(hangup, 0) * 1000);
    o.linkPath = p.value(link);
    if (p.isSet(unplugAfter))
        o.unplug.unplugAfterUs = qint64(number(unplugAfter, 0) * 1e6);
    if (p.isSet(returnAfter))
        o.unplug.returnAfterUs = qint64(number(returnAfter, 0) * 1e6);
    // Always taken from its default of 1 unless given, and 0 asks for repeated unplugging.
    o.unplug.times = int(number(unplugs, 0));
    // Only an explicit --unplugs without --unplug-after is refused, and the default value needs no
    // check.
    if (p.isSet(unplugs) && !p.isSet(unplugAfter)) {
        std::fprintf(stderr, "zorv-sim: --unplugs needs --unplug-after\n");
        return 2;
    }

    SimHost host(o);
    QString error;
    // Nothing has been printed to standard output yet, so a failure leaves it empty and puts the
    // reason on standard error.
    if (!host.open(&error)) {
        std::fprintf(stderr, "zorv-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(host.devicePath()));
    // The flush sends the path line out at once, even when standard output is a pipe and therefore
    // fully buffered, so a parent process can read it before serving begins.
    std::fflush(stdout);
    // The host's return value from serving becomes the process exit status.
    return host.run();
}
