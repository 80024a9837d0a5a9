#include "AppSettings.h"
#include "CommPort.h"
#include "CommandLine.h"
#include "SimFixture.h"
#include "StoredSettings.h"
#include "TerminalEngine.h"

#include <QTest>

// zorv-terminal --port DEVICE: the session's COM1 opens DEVICE, here zorv-sim's
// pseudo-terminal, although the settings store maps COM1 elsewhere.
class TstPortOption : public QObject {
    Q_OBJECT
private slots:
    void comOneOpensThePortOption() {
        SimFixture sim({"--records", "12"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        storedSettings()->setValue(QStringLiteral("Ports/COM1"),
                                   QStringLiteral("/dev/zorv-no-such-device"));

        const CommandLine line({"zorv-terminal", "--port", sim.device()});
        QCOMPARE(line.action(), CommandLine::Action::Run);
        TerminalEngine terminal;
        terminal.switchLineSettings(QStringLiteral("9600,n,8,1"));
        CommPort port(terminal);
        port.setRunDevice(line.port());
        port.open(); // COM1, as the session opens it
        terminal.sendText(QStringLiteral("\r\r\rSTATUS\r"));
        QTRY_VERIFY(terminal.screenText().contains(QStringLiteral("NUMBER RECORDS IS   12\r\n")));
        terminal.close();

        QCOMPARE(storedSettings()->value(QStringLiteral("Ports/COM1")).toString(),
                 QStringLiteral("/dev/zorv-no-such-device")); // the store is not changed
    }
};

QTEST_MAIN(TstPortOption)
#include "tst_port_option.moc"
