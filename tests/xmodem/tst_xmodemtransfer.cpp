#include "SmallDisk.h"
#include "TestFiles.h"
#include "XmodemBlocks.h"
#include "XmodemTransfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace xmodem_test;

namespace {

XmodemReceiver::Timing quick() {
    XmodemReceiver::Timing t;
    t.quietMs = 20;
    t.charMs = 20;
    return t;
}

using test_files::readAll;

// Writes a file the test needs.
void writeFile(const QString& path, const QByteArray& data) {
    QVERIFY(test_files::writeFile(path, data));
}

// Lowers this process's file size limit while it lives; a write beyond it fails with EFBIG
// instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit lower = m_before;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    void (*m_handler)(int);
};

} // namespace

using Ending = std::function<void(XmodemTransfer&)>;
Q_DECLARE_METATYPE(Ending)

class TestXmodemTransfer : public QObject {
    Q_OBJECT
private slots:
    void completedReplacesTarget_data();
    void completedReplacesTarget();
    void failureLeavesTarget_data();
    void failureLeavesTarget();
    void nothingArrived();
    void attemptsKeepTheLongest();
    void keepsPermissions_data();
    void keepsPermissions();
    void unwritableTarget();
    void writeFails_data();
    void writeFails();
    void timeoutsComeWithoutTicking();
};

void TestXmodemTransfer::completedReplacesTarget_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<qint64>("announced");
    QTest::newRow("new file") << false << -1ll;
    QTest::newRow("existing file replaced") << true << -1ll;
    QTest::newRow("as much as announced") << false << 3000ll;
    QTest::newRow("padding makes more than announced") << false << 3072ll;
}

void TestXmodemTransfer::completedReplacesTarget() {
    QFETCH(bool, existing);
    QFETCH(qint64, announced);
    QTemporaryDir dir;
    const QString target = dir.filePath("data.DATX");
    if (existing)
        writeFile(target, QByteArray(5000, 'o'));

    XmodemTransfer t(target, quick());
    QSignalSpy sent(&t, &XmodemTransfer::sendBytes);
    QSignalSpy done(&t, &XmodemTransfer::finished);
    QString error;
    QVERIFY(t.start(&error, announced));
    QCOMPARE(sent.takeFirst().at(0).toByteArray(), QByteArray("C"));

    const QByteArray data = source(3000);
    const QByteArray after("Setting to 9600 baud\r\n");
    const QByteArray stream = blocks(data, {1024, 1024, 1024}) + EndOfTransfer + after;
    QCOMPARE(t.feed(stream), stream.size() - after.size());
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][0].toBool(), true);
    QCOMPARE(done[0][1].toString(),
             QStringLiteral("Received 3072 bytes into %1").arg(QDir::toNativeSeparators(target)));
    QCOMPARE(readAll(target), data + QByteArray(72, 0x1A));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.DATX"});
    QCOMPARE(t.progress().blocks, 3);
    QVERIFY(!t.active());
    QCOMPARE(t.feed(after), 0);
}

void TestXmodemTransfer::failureLeavesTarget_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QByteArray>("cancels"); // what goes to the sender at the end
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("announced");

    const Ending senderCancels = [](XmodemTransfer& t) { t.feed(QByteArray(2, CAN)); };
    const Ending userCancels = [](XmodemTransfer& t) { t.cancel(); };
    const Ending outOfSequence = [](XmodemTransfer& t) { t.feed(block(5, source(1024))); };
    const Ending lineLost = [](XmodemTransfer& t) { t.abort(QStringLiteral("the line was lost")); };
    const Ending ends = [](XmodemTransfer& t) { t.feed(EndOfTransfer); };
    const Ending endsWithWords = [](XmodemTransfer& t) { t.feed("\x04\r\nTRANSFER COMPLETE"); };
    const QString shorter =
        QStringLiteral("the instrument announced 3000 bytes, only 2048 arrived");
    const QByteArray nakAck = QByteArray(1, NAK) + ACK;
    for (bool existing : {true, false}) {
        const char* which = existing ? "existing" : "new";
        QTest::addRow("%s, an older partial, sender cancels", which)
            << existing << senderCancels << QByteArray() << "the sender cancelled the transfer"
            << -1ll;
        QTest::addRow("%s, sender cancels", which) << existing << senderCancels << QByteArray()
                                                   << "the sender cancelled the transfer" << -1ll;
        QTest::addRow("%s, user cancels", which)
            << existing << userCancels << Cancel << "cancelled by the user" << -1ll;
        QTest::addRow("%s, out of sequence", which)
            << existing << outOfSequence << Cancel << "block 5 arrived out of sequence" << -1ll;
        QTest::addRow("%s, line lost", which)
            << existing << lineLost << QByteArray() << "the line was lost" << -1ll;
        QTest::addRow("%s, fewer bytes than announced", which)
            << existing << ends << nakAck << shorter << 3000ll;
    }
    QTest::newRow("the sender's words, fewer bytes than announced")
        << true << endsWithWords << QByteArray(1, NAK) << shorter << 3000ll;
}

// The target stays as it was; the blocks that came are kept beside it, replacing an older
// partial download, and the message says where.
void TestXmodemTransfer::failureLeavesTarget() {
    QFETCH(bool, existing);
    QFETCH(Ending, ending);
    QFETCH(qint64, announced);
    QTemporaryDir dir;
    const QString target = dir.filePath("data.DATX");
    const QString partial = target + ".partial";
    const QByteArray before(5000, 'o');
    if (existing)
        writeFile(target, before);
    if (QString(QTest::currentDataTag()).contains("an older partial"))
        writeFile(partial, "an older partial download");

    XmodemTransfer t(target, quick());
    QSignalSpy done(&t, &XmodemTransfer::finished);
    QVERIFY(t.start(nullptr, announced));
    QByteArray sent;
    connect(&t, &XmodemTransfer::sendBytes, this, [&](const QByteArray& b) { sent += b; });
    t.feed(blocks(source(2048), {1024, 1024}));
    QCOMPARE(sent, QByteArray(2, ACK));
    sent.clear();

    ending(t);
    QTRY_COMPARE(done.size(), 1);
    QTEST(sent, "cancels");
    QCOMPARE(done[0][0].toBool(), false);
    const QString message = done[0][1].toString();
    QFETCH(QString, reason);
    QVERIFY2(message.startsWith("Receive failed: " + reason), qPrintable(message));
    const QString native = QDir::toNativeSeparators(target);
    const QString arrived = announced > 0
                                ? QStringLiteral("2048 of %1 bytes arrived").arg(announced)
                                : "2048 bytes arrived";
    // A shorter partial download of an earlier attempt is replaced, and the message says so.
    const QString older = QString(QTest::currentDataTag()).contains("an older partial")
                              ? QStringLiteral(", in place of the 25 bytes of an earlier attempt")
                              : QString();
    QVERIFY2(
        message.endsWith((existing ? native + " was left unchanged" : native + " was not written") +
                         "; " + arrived + "; they are in " + native + ".partial" + older),
        qPrintable(message));
    QCOMPARE(readAll(partial), source(2048));
    if (existing) {
        QCOMPARE(readAll(target), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"data.DATX", "data.DATX.partial"}));
    } else {
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"data.DATX.partial"});
    }
}

// Nothing came before the end: no partial file, and an older one stays as it was.
void TestXmodemTransfer::nothingArrived() {
    QTemporaryDir dir;
    const QString target = dir.filePath("data.DATX");
    writeFile(target + ".partial", "an older partial download");
    XmodemTransfer t(target, quick());
    QSignalSpy done(&t, &XmodemTransfer::finished);
    QVERIFY(t.start(nullptr));
    t.cancel();
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done[0][1].toString(), QStringLiteral("Receive failed: cancelled by the user; %1 was "
                                                   "not written")
                                        .arg(QDir::toNativeSeparators(target)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"data.DATX.partial"});
    QCOMPARE(readAll(target + ".partial"), QByteArray("an older partial download"));
}

// Each attempt sends the instrument's log from its start: a later attempt cut off sooner holds
// less of it, and must not take the place of a longer one. A whole download makes the partial
// download of an earlier attempt stale.
void TestXmodemTransfer::attemptsKeepTheLongest() {
    QTemporaryDir dir;
    const QString target = dir.filePath("data.DATX");
    const QString partial = QDir::toNativeSeparators(target + ".partial");
    const QByteArray data = source(4096);
    const QByteArray stream = blocks(data, {1024, 1024, 1024, 1024});
    struct Attempt {
        int blocks; // that came; 0: the whole transfer
        QString endsWith;
        qint64 partialBytes; // -1: none
    };
    const QList<Attempt> attempts{
        {3, "; 3072 bytes arrived; they are in " + partial, 3072},
        {1,
         "; 1024 bytes arrived; an earlier attempt kept more (3072 bytes) in " + partial +
             ", which stays as it was",
         3072},
        {4,
         "; 4096 bytes arrived; they are in " + partial +
             ", in place of the 3072 bytes of an earlier attempt",
         4096},
        {0,
         "Received 4096 bytes into " + QDir::toNativeSeparators(target) +
             "; the partial download " + partial + " of an earlier attempt was removed",
         -1},
    };
    for (const Attempt& a : attempts) {
        XmodemTransfer t(target, quick());
        QSignalSpy done(&t, &XmodemTransfer::finished);
        QVERIFY(t.start(nullptr));
        if (a.blocks == 0) {
            t.feed(stream + EndOfTransfer);
        } else {
            t.feed(stream.left(a.blocks * 1029));
            t.abort(QStringLiteral("the line was lost"));
        }
        QCOMPARE(done.size(), 1);
        const QString message = done[0][1].toString();
        QVERIFY2(message.endsWith(a.endsWith), qPrintable(message));
        if (a.partialBytes < 0)
            QVERIFY(!QFile::exists(partial));
        else
            QCOMPARE(readAll(partial), data.left(a.partialBytes));
    }
    QCOMPARE(readAll(target), data);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.DATX"});
}

void TestXmodemTransfer::keepsPermissions_data() {
    QTest::addColumn<int>("existing"); // the target's mode; -1: there is none
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    QTest::newRow("existing, group-readable") << 0640 << 022 << 0640;
    QTest::newRow("new, the user's umask") << -1 << 022 << 0644;
    QTest::newRow("new, a private umask") << -1 << 077 << 0600;
}

// The download takes the target's place as the target was: the data a lab shares stays shared,
// and one kept private stays private.
void TestXmodemTransfer::keepsPermissions() {
    QFETCH(int, existing);
    QFETCH(int, umask);
    QTemporaryDir dir;
    const QString target = dir.filePath("data.DATX");
    if (existing >= 0) {
        writeFile(target, "the last deployment");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(existing)) == 0);
    }
    const mode_t before = ::umask(mode_t(umask));
    XmodemTransfer t(target, quick());
    const bool started = t.start(nullptr);
    ::umask(before);
    QVERIFY(started);
    t.feed(blocks(source(1024), {1024}) + EndOfTransfer);
    QVERIFY(!t.active());
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    QTEST(int(st.st_mode & 07777), "mode");
}

void TestXmodemTransfer::unwritableTarget() {
    QTemporaryDir dir;
    XmodemTransfer t(dir.filePath("missing/data.DATX"));
    QSignalSpy sent(&t, &XmodemTransfer::sendBytes);
    QString error;
    QVERIFY(!t.start(&error));
    QVERIFY2(error.contains("missing/data.DATX"), qPrintable(error));
    QCOMPARE(sent.size(), 0); // nothing asked of the sender
    QVERIFY(!t.active());
}

void TestXmodemTransfer::writeFails_data() {
    QTest::addColumn<bool>("fullDisk"); // else the file size limit is reached
    QTest::addColumn<QString>("reason");
    QTest::newRow("file size limit") << false << QString::fromLocal8Bit(std::strerror(EFBIG));
    QTest::newRow("full disk") << true << QStringLiteral("the disk is full");
}

// The file cannot take the next block: the sender is cancelled, what was written is kept as the
// partial file, and the message says why in words the user can act on.
void TestXmodemTransfer::writeFails() {
    QFETCH(bool, fullDisk);
    QTemporaryDir dir;
    const QString target = dir.filePath("data.DATX");
    std::optional<SmallDisk> disk;
    std::optional<FileSizeLimit> limit;
    if (fullDisk) {
        disk.emplace(dir.path());
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(disk->error())))));
    }

    XmodemTransfer t(target, quick());
    QSignalSpy done(&t, &XmodemTransfer::finished);
    QByteArray sent;
    connect(&t, &XmodemTransfer::sendBytes, this, [&](const QByteArray& b) { sent += b; });
    QVERIFY(t.start(nullptr));
    if (!fullDisk)
        limit.emplace(5000); // the fifth block fits in part
    for (int n = 1; n <= 20; ++n)
        t.feed(block(n, source(1024)));
    t.feed(EndOfTransfer);
    limit.reset();

    QTRY_COMPARE(done.size(), 1);
    QVERIFY(sent.endsWith(Cancel));
    QCOMPARE(done[0][0].toBool(), false);
    const QString message = done[0][1].toString();
    QFETCH(QString, reason);
    const QString native = QDir::toNativeSeparators(target);
    const qint64 kept = QFileInfo(target + ".partial").size();
    QVERIFY(kept >= 1024 && kept < 20 * 1024);
    if (!fullDisk)
        QCOMPARE(kept, 5000); // as much as the limit let through
    QCOMPARE(message, QStringLiteral("Receive failed: cannot write %1: %2; %1 was not written; %3 "
                                     "bytes arrived; they are in %1.partial")
                          .arg(native, reason)
                          .arg(kept));
    QCOMPARE(readAll(target + ".partial"), QByteArray(source(1024).repeated(20).left(kept)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"data.DATX.partial"});
}

// Nothing ticks the transfer: its timer wakes it at the receiver's next timeout, which bytes
// put off, and a block that stops short is asked for again after the character timeout.
void TestXmodemTransfer::timeoutsComeWithoutTicking() {
    QTemporaryDir dir;
    XmodemReceiver::Timing timing;
    // Margins that a loaded machine's late wake-ups do not eat: the block's pieces come 100 ms
    // apart, well within the character timeout, and the third 'C' is far off.
    timing.startRepeatMs = 1000;
    timing.charMs = 400;
    timing.quietMs = 50;
    XmodemTransfer t(dir.filePath("data.DATX"), timing);
    QByteArray sent;
    connect(&t, &XmodemTransfer::sendBytes, this, [&](const QByteArray& b) { sent += b; });
    QVERIFY(t.start(nullptr));
    QTRY_COMPARE(sent, QByteArray("CC")); // no answer: asked again

    // A block in pieces 100 ms apart takes longer than the character timeout, and is whole.
    const QByteArray first = block(1, source(1024));
    for (qsizetype at = 0; at < first.size(); at += 128) {
        QTest::qWait(100);
        t.feed(first.mid(at, 128));
    }
    QCOMPARE(sent, QByteArray("CC") + ACK);
    QCOMPARE(t.blockBytesToCome(), 0);

    t.feed(block(2, source(1024)).left(300));
    QCOMPARE(t.blockBytesToCome(), 1029 - 300);
    QElapsedTimer stalled;
    stalled.start();
    QTRY_COMPARE(sent, QByteArray("CC") + ACK + NAK);
    QVERIFY2(stalled.elapsed() >= 399, qPrintable(QString::number(stalled.elapsed())));
    QVERIFY(t.active());
}

QTEST_GUILESS_MAIN(TestXmodemTransfer)
#include "tst_xmodemtransfer.moc"
