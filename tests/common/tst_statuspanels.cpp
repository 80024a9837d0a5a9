/*
 * Drives a StatusPanels object through a list of calls and then compares the three texts it
 * exposes: the status, settings and connect-time panels. Each data row is a sequence of calls
 * built by the helper functions below, so a row can state an order of events, such as a connect
 * time arriving before or after a connection. The expected texts in the column are always in the
 * order status, settings, connect time.
 */
#include "StatusPanels.h"

#include <QTest>
#include <functional>

using Call = std::function<void(StatusPanels&)>;
// Needed so QTest can store and fetch a list of calls as a data column.
Q_DECLARE_METATYPE(QList<Call>)

// What the status bar's panels show after the session's calls on its view.
class TestStatusPanels : public QObject {
    Q_OBJECT
private slots:
    void afterCalls_data();
    void afterCalls();
};

namespace {
// Each helper captures its string literals by value as pointers, which stay valid for the whole
// test, and converts them only when the call runs.
Call connection(bool open, const char* port, const char* settings) {
    return [=](StatusPanels& p) {
        p.showConnection(open, QString::fromLatin1(port), QString::fromLatin1(settings));
    };
}
Call status(const char* message) {
    return [=](StatusPanels& p) { p.showStatus(QString::fromLatin1(message)); };
}
Call settings(const char* text) {
    return [=](StatusPanels& p) { p.showLineSettings(QString::fromLatin1(text)); };
}
Call connectTime(const char* text) {
    return [=](StatusPanels& p) { p.showConnectTime(QString::fromLatin1(text)); };
}
} // namespace

void TestStatusPanels::afterCalls_data() {
    QTest::addColumn<QList<Call>>("calls");
    QTest::addColumn<QStringList>("shown"); // Status, Settings, ConnectTime
    QTest::newRow("the design's texts before anything")
        << QList<Call>{} << QStringList{"Status:", "Settings:", ""};
    QTest::newRow("open: port and settings")
        << QList<Call>{connection(true, "COM1", "9600,n,8,1")}
        << QStringList{"Status: COM1", "Settings: 9600,n,8,1", ""};
    // The connect time is set before the connection opens, and opening must not clear it.
    QTest::newRow("open keeps the connect time")
        << QList<Call>{connectTime("00:00:05 "), connection(true, "COM2", "9600,n,8,1")}
        << QStringList{"Status: COM2", "Settings: 9600,n,8,1", "00:00:05 "};
    // Closing with an empty port leaves "Status: " with its trailing space, and it clears the
    // connect time the open line had.
    QTest::newRow("closed empties the connect time")
        << QList<Call>{connection(true, "COM1", "9600,n,8,1"), connectTime("00:01:00 "),
                       connection(false, "", "9600,n,8,1")}
        << QStringList{"Status: ", "Settings: 9600,n,8,1", ""};
    // An empty message gives "Status: " with a space, unlike the initial "Status:", and the
    // settings panel keeps its initial text because no connection call touched it.
    QTest::newRow("a message, then none") << QList<Call>{status("Framing Error"), status("")}
                                          << QStringList{"Status: ", "Settings:", ""};
    QTest::newRow("settings changed alone")
        << QList<Call>{connection(true, "COM1", "9600,n,8,1"), settings("115200,n,8,1")}
        << QStringList{"Status: COM1", "Settings: 115200,n,8,1", ""};
}

void TestStatusPanels::afterCalls() {
    QFETCH(QList<Call>, calls);
    QFETCH(QStringList, shown);
    StatusPanels panels;
    for (const Call& call : calls)
        call(panels);
    // The extra parentheses keep the commas of the brace list from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{panels.status, panels.settings, panels.connectTime}), shown);
}

QTEST_APPLESS_MAIN(TestStatusPanels)
#include "tst_statuspanels.moc"
