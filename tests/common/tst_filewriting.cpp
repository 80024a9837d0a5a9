#include "FileWriting.h"

#include <QFileDevice>
#include <QList>
#include <QTest>

namespace {

// A file that takes what each write offers only up to the next of its limits: a full disk or a
// file-size limit in the middle of a write. 0 takes nothing; -1 refuses with an error.
class StingyFile : public QFileDevice {
public:
    explicit StingyFile(QList<qint64> limits) : m_limits(std::move(limits)) {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~StingyFile() override { QIODevice::close(); }
    bool isSequential() const override { return true; }
    QByteArray taken;

protected:
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 limit = m_limits.isEmpty() ? size : m_limits.takeFirst();
        if (limit < 0)
            return -1;
        const qint64 n = qMin(size, limit);
        taken.append(data, n);
        return n;
    }
    qint64 readData(char*, qint64) override { return -1; }

private:
    QList<qint64> m_limits;
};

} // namespace

// Every file the program writes goes through this: a write the file takes only in part is tried
// again with the rest, and is whole or told as failed, never taken for whole.
class TestFileWriting : public QObject {
    Q_OBJECT
private slots:
    void writeAll_data();
    void writeAll();
};

void TestFileWriting::writeAll_data() {
    QTest::addColumn<QList<qint64>>("limits");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("taken");
    QTest::newRow("taken at once") << QList<qint64>{300} << true << 300;
    QTest::newRow("taken in part, then the rest") << QList<qint64>{100, 150, 50} << true << 300;
    QTest::newRow("taken in part, then nothing") << QList<qint64>{100, 0} << false << 100;
    QTest::newRow("taken in part, then refused") << QList<qint64>{100, -1} << false << 100;
    QTest::newRow("refused at once") << QList<qint64>{-1} << false << 0;
}

void TestFileWriting::writeAll() {
    QFETCH(QList<qint64>, limits);
    StingyFile file(limits);
    QByteArray data(300, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i);
    QTEST(FileWriting::writeAll(file, data), "whole");
    QFETCH(int, taken);
    QCOMPARE(file.taken, data.left(taken)); // in order, nothing twice
}

QTEST_GUILESS_MAIN(TestFileWriting)
#include "tst_filewriting.moc"
