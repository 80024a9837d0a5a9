#include "AppSettings.h"
#include "LiveSession.h"
#include "Ser2netFixture.h"
#include "ServerProbeWatch.h"
#include "SimFixture.h"

#include <QTest>

namespace {

// zorv-sim behind ser2net in the given mode, and a live session connected to it on COM1.
struct Served {
    SimFixture sim{{QStringLiteral("--records"), QStringLiteral("12")}};
    std::unique_ptr<Ser2netFixture> server;
    LiveSession s;

    // What failed, or nothing.
    QString start(Ser2netFixture::Mode mode) {
        if (!sim.start())
            return sim.error();
        server = std::make_unique<Ser2netFixture>(sim.device(), mode);
        if (!server->start())
            return server->error();
        AppSettings::setPortDevice(1, server->address());
        s.open();
        return s.terminal.isOpen() ? QString() : s.prompter.texts().join(u'\n');
    }
    bool answersStatus() {
        s.session.commands().showStatus();
        return QTest::qWaitFor(
            [&] {
                return s.terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS   12"));
            },
            10000);
    }
};

} // namespace

// The session on a port behind a device server (ser2net on the loopback address).
class TestSessionRfc2217 : public QObject {
    Q_OBJECT
private slots:
    void downloadRefusedWithoutRfc2217_data();
    void downloadRefusedWithoutRfc2217();
    void serverRestartedIsReconnected();
};

void TestSessionRfc2217::downloadRefusedWithoutRfc2217_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("plain telnet") << int(Ser2netFixture::Mode::Telnet);
    QTest::newRow("raw TCP") << int(Ser2netFixture::Mode::Raw);
}

// Commands work; Transfer Data, which needs two speed switches, says why it cannot run before
// the instrument is asked for anything.
void TestSessionRfc2217::downloadRefusedWithoutRfc2217() {
    QFETCH(int, mode);
    Served run;
    const QString failed = run.start(Ser2netFixture::Mode(mode));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    LiveSession& s = run.s;
    QVERIFY(run.answersStatus());
    s.prompter.files.enqueue(QStringLiteral("/nonexistent/data.DATX"));

    s.downloadActions.transferData();
    QCOMPARE(s.failures(),
             QStringList{QStringLiteral("The download cannot run on this line. The server at "
                                        "127.0.0.1:%1 cannot change the line speed: it does not "
                                        "offer RFC 2217 (Telnet Com Port Control) on that port. "
                                        "Set that port to RFC 2217 mode.")
                             .arg(run.server->port())});
    QCOMPARE(s.prompter.files.size(), 1); // no file was asked for
    QVERIFY(!s.download.armed());
    QTest::qWait(300); // what was sent would have reached the instrument by now
    QVERIFY(!run.sim.receivedBytes().contains("READ.DATA"));
    QVERIFY(s.terminal.isOpen());
}

// The server stopped: a lost line, waited for without a box; started again, the line opens
// again and the instrument answers.
void TestSessionRfc2217::serverRestartedIsReconnected() {
    Served run;
    const QString failed = run.start(Ser2netFixture::Mode::Rfc2217);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    LiveSession& s = run.s;
    const QString address = run.server->address();

    run.server->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!s.terminal.isOpen(), 5000);
    QTRY_VERIFY(s.session.reconnection().waiting());
    QVERIFY2(s.prompter.messages.isEmpty(), qPrintable(s.prompter.texts().join('\n')));
    QCOMPARE(s.panels.status,
             QStringLiteral("Status: Waiting for COM1 (%1) to come back").arg(address));
    QVERIFY(s.terminal.screenText().contains(
        QStringLiteral("The connection to COM1 (%1) was lost: the device server closed the "
                       "connection. Waiting for it to come back.")
            .arg(address)));

    QVERIFY2(run.server->restart(), qPrintable(run.server->error()));
    QTRY_VERIFY_WITH_TIMEOUT(s.terminal.isOpen(), 3 * ServerProbeWatch::RetryMs + 2000);
    QVERIFY(s.connected);
    QVERIFY(s.terminal.screenText().contains(
        QStringLiteral("The line to COM1 (%1) is back.").arg(address)));
    QVERIFY(run.answersStatus());
    QVERIFY2(s.prompter.messages.isEmpty(), qPrintable(s.prompter.texts().join('\n')));
}

QTEST_MAIN(TestSessionRfc2217)
#include "tst_session_rfc2217.moc"
