/*
 * Checks that a device given for the run with setRunDevice overrides the stored device for COM1
 * until the Properties dialog settles COM1 on a device. Each row seeds the store with /dev/ttyS0
 * for port 1 and nothing for port 2, connects on /dev/pts/9, then lets a scripted Properties
 * choose a port and device. It then checks COM1's device, the stored entries and the device the
 * line opened afterwards.
 */
#include "AppSettings.h"
#include "SessionFixture.h"

#include <QTemporaryDir>
#include <QTest>

// The session's port: COM1 is the run's device (--port) whatever the store says, until
// Properties gives COM1 another device for good.
class TestCommPort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // Set before any row touches AppSettings, so settings kept in the user's configuration
        // folder are read and written inside the temporary directory.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void runDeviceUntilPropertiesChoose_data() {
        QTest::addColumn<int>("port");       // n of the COMn chosen
        QTest::addColumn<QString>("device"); // the device chosen for it
        QTest::addColumn<QString>("comOne"); // what COM1 opens afterwards
        QTest::addColumn<QString>("storedComOne");
        QTest::addColumn<QString>("storedComTwo");
        QTest::newRow("another device for COM1 ends the run's") << 1 << "/dev/ttyACM0"
                                                                << "/dev/ttyACM0"
                                                                << "/dev/ttyACM0"
                                                                << "";
        // Choosing the run's own device for COM1 stores nothing: port 1 keeps /dev/ttyS0.
        QTest::newRow("the run's device kept: nothing stored") << 1 << "/dev/pts/9"
                                                               << "/dev/pts/9"
                                                               << "/dev/ttyS0"
                                                               << "";
        QTest::newRow("another port's device leaves COM1 to the run") << 2 << "/dev/ttyACM1"
                                                                      << "/dev/pts/9"
                                                                      << "/dev/ttyS0"
                                                                      << "/dev/ttyACM1";
    }
    void runDeviceUntilPropertiesChoose() {
        QFETCH(int, port);
        QFETCH(QString, device);
        // Reseeded in every row because the rows share one store, and the first row leaves
        // /dev/ttyACM0 in port 1.
        AppSettings::setPortDevice(1, QStringLiteral("/dev/ttyS0"));
        AppSettings::setPortDevice(2, QString());
        SessionFixture f(false);
        // Set before connecting, so the connection opens /dev/pts/9 instead of the stored
        // /dev/ttyS0.
        f.session.port().setRunDevice(QStringLiteral("/dev/pts/9"));
        f.session.toggleConnection();
        QCOMPARE(f.wire.device(), QStringLiteral("/dev/pts/9"));

        QStringList offered;
        f.view.properties = [&](const PortPropertiesStart& start) {
            offered = start.portDevices;
            return PortPropertiesChoice{
                port, QStringLiteral("9600,N,8,1"), FlowControl::XonXoff, false, device, true};
        };
        f.session.properties().run();
        // Not the stored /dev/ttyS0.
        QCOMPARE(offered.value(0), QStringLiteral("/dev/pts/9")); // COM1 as this run has it
        QTEST(f.session.port().deviceFor(QStringLiteral("COM1")), "comOne");
        QTEST(AppSettings::loadPorts().value(1), "storedComOne");
        QTEST(AppSettings::loadPorts().value(2), "storedComTwo");
        QCOMPARE(f.wire.device(), device); // the open line went to the port chosen
        QVERIFY(f.prompter.messages.isEmpty());
    }

private:
    QTemporaryDir m_config;
};

QTEST_GUILESS_MAIN(TestCommPort)
#include "tst_commport.moc"
