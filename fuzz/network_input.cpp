// What a device server may send to the network line, in the pieces the input chooses: the
// telnet layer (TelnetStream on libtelnet) and the COM-PORT-OPTION answers it hands on
// (ComPortOption, ServerReports). The first byte seeds the piece sizes; the rest is the
// server's bytes. Whatever comes:
// - no more data comes out than went in (nothing unagreed, such as compression, inflates it);
// - our answers stay in proportion to what was asked;
// - the COM-PORT-OPTION counts as agreed only when the server said DO COM-PORT-OPTION;
// - once the stream has failed, nothing more is read from it.
#include "FuzzCheck.h"

#include "ComPortOption.h"
#include "ServerReports.h"
#include "TelnetStream.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    quint32 seed = data[0];
    TelnetStream telnet;
    telnet.start();
    telnet.takeOutput();
    ServerReports reports;
    qsizetype dataOut = 0;
    qsizetype answers = 0;
    for (qsizetype at = 0; at < input.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype piece = std::min<qsizetype>(input.size() - at, 1 + (seed >> 16) % 97);
        const bool failedBefore = !telnet.failure().isEmpty();
        const TelnetStream::Incoming in = telnet.receive(input.mid(at, piece));
        fuzzCheck(!failedBefore || (in.data.isEmpty() && in.comPort.isEmpty()),
                  "a failed stream went on reading");
        dataOut += in.data.size();
        for (const QByteArray& payload : in.comPort) {
            ComPortOption::decode(payload);
            for (LineEvent event : reports.take(payload, true))
                fuzzCheck(int(event) != 0, "an event of nothing");
        }
        answers += telnet.takeOutput().size();
        at += piece;
    }
    fuzzCheck(dataOut <= input.size(), "more data out than came in");
    fuzzCheck(answers <= 2 * input.size() + 16, "answers out of proportion to what was asked");
    fuzzCheck(!telnet.comPortAgreed() || input.contains(QByteArray::fromHex("fffd2c")),
              "COM-PORT-OPTION agreed without DO");
    fuzzCheck(reports.modemSignals() >= -1 && reports.modemSignals() <= 15,
              "modem lines out of range");
    return 0;
}
