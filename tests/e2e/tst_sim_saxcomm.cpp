#include "SaxComm.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "ZorvEngine.h"

#include <QTest>

namespace {

const QString Prompts =
    QStringLiteral("OK|SNOOZING|bytes ? (Y/N)|Go to 115.2 kbaud? (Y/N)|Enter CR when ready|"
                   "Start XMODEM 1K reception now.|Setting to 9600 baud|NEPH SENSOR S/N IS");

} // namespace

// The terminal control on COM1, mapped to zorv-sim, as the program uses it.
class TstSimSaxComm : public QObject {
    Q_OBJECT

    static void connectCom1(SaxComm& comm) {
        comm.setCommPort(QStringLiteral("COM1"));
        comm.setSettings(QStringLiteral("9600,n,8,1"));
        comm.setHandshaking(0);
        comm.setLineOpen(true);
        comm.setTriggerDelimiter(QStringLiteral("|"));
        comm.setTriggerList(Prompts);
    }

private slots:
    // Status, and the serial number read from the screen as the configuration dialog
    // reads it: the six characters after the first "NEPH.SN".
    void statusAndSerialNumber() {
        SimFixture sim({"--records", "77", "--neph-sn", "4711"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        SaxComm comm;
        connectCom1(comm);
        comm.setSendText(QStringLiteral("\r\r\rSTATUS\r"));
        QTRY_VERIFY(comm.screenText().contains(QStringLiteral("NUMBER RECORDS IS   77\r\n")));
        comm.setSendText(QStringLiteral("NEPH.SN\r"));
        QTRY_VERIFY(comm.screenText().contains(QStringLiteral("NEPH.SN 4711\r\nZORV> ")));
        const QString text = comm.screenText();
        const qsizetype p = text.indexOf(QStringLiteral("NEPH.SN"));
        QCOMPARE(text.mid(p + 7, 6).trimmed().toInt(), 4711);
    }
};

QTEST_MAIN(TstSimSaxComm)
#include "tst_sim_saxcomm.moc"
