/*
 * Checks, one row at a time, that LineKinds puts an address in the serial or the rfc2217 kind and
 * refuses only unusable network addresses. For each address it must also hand back the matching
 * line and return watch. A network address gets an Rfc2217Line with a ServerProbeWatch, and
 * anything else gets a SerialLine with a DeviceFolderWatch.
 */
#include "DeviceFolderWatch.h"
#include "LineKinds.h"
#include "Rfc2217Line.h"
#include "SerialLine.h"
#include "ServerProbeWatch.h"

#include <QTest>

namespace {
// The hint appended to every refusal after its reason.
const QString HowToWrite =
    QStringLiteral("; write it as rfc2217://HOST:PORT, for example rfc2217://192.168.1.20:4001");
} // namespace

// What an address names: its kind, why it is refused, the line it opens and how its return is
// awaited, all from one row.
class TestLineKinds : public QObject {
    Q_OBJECT
private slots:
    // Only the rfc2217 scheme makes a network address, in any letter case and with blanks around
    // it. Other schemes, Windows port names and an empty address all fall to serial, and no serial
    // row is refused.
    void address_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal"); // whole; empty when usable
        const QString serial = QStringLiteral("serial");
        const QString network = QStringLiteral("rfc2217");
        // A table keeps each address, kind and whole refusal text on one row. The addresses stay
        // as char pointers until the loop turns them into QStrings.
        const struct {
            const char* row;
            const char* address;
            QString kind;
            QString refusal;
        } rows[] = {
            {"USB adapter", "/dev/ttyUSB0", serial, {}},
            {"by-id link", "/dev/serial/by-id/usb-FTDI_FT232R-if00", serial, {}},
            {"Windows port", "COM3", serial, {}},
            {"other scheme is a path", "telnet://host:23", serial, {}},
            {"none given", "", serial, {}},
            {"device server", "rfc2217://192.168.1.20:4001", network, {}},
            {"scheme in capitals, blanks", " RFC2217://[fe80::1]:4001 ", network, {}},
            {"no port", "rfc2217://host", network, "the address has no port" + HowToWrite},
            {"scheme alone", "rfc2217://", network, "the address has no port" + HowToWrite},
            {"port out of range", "rfc2217://host:70000", network,
             "\"70000\" is not a port number (1 to 65535)" + HowToWrite},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString::fromUtf8(r.address) << r.kind << r.refusal;
    }
    void address() {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        // The kind's name is compared as Latin-1 text against "serial" or "rfc2217".
        QCOMPARE(QString::fromLatin1(LineKinds::of(address).name), kind);
        QCOMPARE(LineKinds::refusal(address), refusal);

        // Even a refused network address still gets an Rfc2217Line and a ServerProbeWatch, so the
        // kind alone decides the types.
        const bool network = kind == u"rfc2217";
        const std::unique_ptr<Line> line = LineKinds::lineFor(address);
        QCOMPARE(qobject_cast<Rfc2217Line*>(line.get()) != nullptr, network);
        QCOMPARE(qobject_cast<SerialLine*>(line.get()) != nullptr, !network);
        const std::unique_ptr<ReturnWatch> watch = LineKinds::watchReturn(address);
        QCOMPARE(qobject_cast<ServerProbeWatch*>(watch.get()) != nullptr, network);
        QCOMPARE(qobject_cast<DeviceFolderWatch*>(watch.get()) != nullptr, !network);
    }
};

QTEST_GUILESS_MAIN(TestLineKinds)
#include "tst_line_kinds.moc"
