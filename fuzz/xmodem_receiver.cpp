// The XMODEM receiver against the instrument's sender (the simulator's model) over a line that
// the input garbles. Each input byte is one event on the line, its low three bits the kind and
// the rest its size or value:
//   0 time passes (up to 3.1 s), and both sides' timeouts run
//   1 a piece of what the sender sent reaches the receiver
//   2 a byte on its way to the receiver is changed     3 bytes on their way to it are lost
//   4 a noise byte (the next input byte) reaches the receiver
//   5 what the receiver answered reaches the sender
//   6 an answer is lost                                7 an answer is changed
// After the input the line is clean until both have ended. Whatever happened:
// - a receive that succeeds holds what was sent, whole (the padding of the last block aside);
// - the receiver answers at most once for each frame that came, and ends within its bounds;
// - unless an answer, or an EOT repeated after the end, was lost or changed, or the line held
//   bytes so long that no repeat of the sender's EOT could arrive while the receiver answers a
//   late one, or the line damaged as many of the sender's EOTs as it may repeat, the sender of
//   a received file ends well too.
#include "FuzzCheck.h"

#include "XmodemReceiver.h"
#include "XmodemSender.h"

#include <QByteArray>
#include <cstdint>

namespace {

struct Wire {
    QByteArray toReceiver;
    QByteArray toSender;
};

QByteArray sourceData() {
    QByteArray d(2300, Qt::Uninitialized);
    for (qsizetype i = 0; i < d.size(); ++i)
        d[i] = char((i * 7 + i / 256) & 0xFF);
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray source = sourceData();
    XmodemSender sender(source);
    XmodemReceiver receiver;
    Wire wire;
    QByteArray received;
    // A lost last ACK cannot be made good by any receiver, nor a lost repeat of the EOT after
    // the receiver has ended.
    bool answersTampered = false;
    // The line held bytes (either way) so long that the sender's first repeat of its EOT, due
    // AckTimeoutMs after the words, could not arrive while a late EOT is answered: no line does.
    qint64 heldMs = 0;
    bool lineHeld = false;
    // Bytes changed, lost or added on their way to the receiver while the sender repeats its
    // EOT: each may rightly cost one of the sender's repeats (a garbled EOT, or noise, is NAKed
    // once the line is quiet, and this sender counts every NAK it reads, even one that crossed
    // its last EOT), so that as many spend its repeats without any fault of the receiver.
    int eotDamage = 0;
    const auto damage = [&] {
        if (sender.state() == XmodemSender::State::WaitEotAck)
            ++eotDamage;
    };
    qint64 now = 0;
    sender.start(now);
    receiver.start(now, source.size()); // as the instrument announces it
    // At most one answer for each frame that came (a held line may bring many repeats at
    // once, each acknowledged), and a cancel.
    const auto answer = [&](qsizetype fed) {
        const QByteArray out = receiver.takeOutput();
        fuzzCheck(out.size() <= 16 + fed / 128, "a burst of answers");
        wire.toSender += out;
        received += receiver.data();
        receiver.clearData();
    };
    const auto deliver = [&](qsizetype count) {
        const QByteArray piece = wire.toReceiver.left(count);
        wire.toReceiver.remove(0, piece.size());
        receiver.feed(piece, now);
        answer(piece.size());
    };
    const auto tick = [&] {
        wire.toReceiver += sender.tick(now);
        receiver.tick(now);
        answer(0);
    };
    answer(0);
    for (std::size_t i = 0; i < size; ++i) {
        const int kind = data[i] & 7;
        const int arg = data[i] >> 3;
        switch (kind) {
        case 0:
            now += 100 * (arg + 1);
            heldMs =
                wire.toReceiver.isEmpty() && wire.toSender.isEmpty() ? 0 : heldMs + 100 * (arg + 1);
            lineHeld = lineHeld || heldMs >= XmodemReceiver::LateEotMs - XmodemSender::AckTimeoutMs;
            tick();
            break;
        case 1:
            deliver(1 + arg * 37);
            break;
        case 2:
            if (!wire.toReceiver.isEmpty()) {
                wire.toReceiver[0] = char(wire.toReceiver[0] ^ (arg + 1));
                answersTampered = answersTampered || receiver.finished(); // a repeated EOT
                damage();
            }
            break;
        case 3:
            answersTampered =
                answersTampered || (receiver.finished() && !wire.toReceiver.isEmpty());
            if (!wire.toReceiver.isEmpty())
                damage();
            wire.toReceiver.remove(0, 1 + arg % 8);
            break;
        case 4:
            if (i + 1 < size) {
                damage();
                receiver.feed(QByteArray(1, char(data[++i])), now);
                answer(1);
            }
            break;
        case 5:
            wire.toReceiver += sender.feed(std::exchange(wire.toSender, {}), now);
            break;
        case 6:
            answersTampered = answersTampered || !wire.toSender.isEmpty();
            wire.toSender.remove(0, 1);
            break;
        case 7:
            if (!wire.toSender.isEmpty()) {
                wire.toSender[0] = char(wire.toSender[0] ^ (arg + 1));
                answersTampered = true;
            }
            break;
        }
    }
    // A clean line from here on: both ends finish within their own bounds.
    for (int step = 0; step < 100000 && !(receiver.finished() && sender.finished()); ++step) {
        if (!wire.toReceiver.isEmpty()) {
            deliver(wire.toReceiver.size());
        } else if (!wire.toSender.isEmpty()) {
            wire.toReceiver += sender.feed(std::exchange(wire.toSender, {}), now);
        } else {
            qint64 next = receiver.nextTimeoutMs();
            const qint64 senderNext = sender.nextDeadlineMs();
            if (next < 0 || (senderNext >= 0 && senderNext < next))
                next = senderNext;
            if (next < 0)
                break;
            now = std::max(now + 1, next);
            tick();
        }
    }
    fuzzCheck(receiver.finished(), "the receiver never ended");
    if (receiver.succeeded()) {
        // The additive checksum of the fallback cannot see two changes that cancel out.
        if (sender.crcMode())
            fuzzCheck(received.startsWith(source), "a wrong file reported as received");
        fuzzCheck(received.size() >= source.size(), "a short file reported as received");
        fuzzCheck(answersTampered || lineHeld || eotDamage >= XmodemSender::MaxRetries ||
                      sender.succeeded(),
                  "the sender was left without its ACK");
    }
    return 0;
}
