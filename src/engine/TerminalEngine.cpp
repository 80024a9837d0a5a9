#include "TerminalEngine.h"

#include "AppSettings.h"
#include "CaptureFile.h"
#include "LineForDevice.h"
#include "PortOpenError.h"
#include "PromptWatcher.h"
#include "Screen.h"
#include "TerminalError.h"
#include "XmodemReceiver.h"
#include "XmodemTransfer.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <climits>

namespace {
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

TerminalEngine::TerminalEngine(LineFactory lineFactory, QObject* parent)
    : QObject(parent), m_lineFactory(std::move(lineFactory)), m_screen(std::make_unique<Screen>()),
      m_watcher(std::make_unique<PromptWatcher>()), m_capture(std::make_unique<CaptureFile>()),
      m_lineSettings(*LineSettings::parse(AppSettings::LinePreset)) {
    setObjectName(QStringLiteral("SaxComm1"));
    if (!m_lineFactory)
        m_lineFactory = &lineForDevice;
}

TerminalEngine::~TerminalEngine() {
    if (m_line) {
        m_line->disconnect(this);
        m_line->close();
    }
}

// ---- line

bool TerminalEngine::isOpen() const {
    return m_line && m_line->isOpen();
}

Line* TerminalEngine::line() const {
    return isOpen() ? m_line.get() : nullptr;
}

void TerminalEngine::open(const QString& port, const QString& device) {
    close();
    detachLine(); // a line that was lost
    std::unique_ptr<Line> line = m_lineFactory(device);
    OpenFailure failure;
    if (!line->open(device, m_lineSettings, m_flow, &failure))
        throw PortOpenError(failure, port, native(device), m_openAdvice);
    m_line = std::move(line);
    m_openedPort = port;
    m_openedDevice = device;
    attach(m_line.get());
    m_watcher->reset();
    emit connectionChanged(true, {});
}

void TerminalEngine::close() {
    if (!isOpen())
        return;
    detachLine();
    emit connectionChanged(false, {});
}

void TerminalEngine::attach(Line* line) {
    connect(line, &Line::received, this, &TerminalEngine::onReceived);
    connect(line, &Line::lineEvent, this,
            [this](LineEvent event) { m_held.notify([this, event] { emit lineEvent(event); }); });
    connect(line, &Line::lost, this, &TerminalEngine::onLost);
}

// The line object may be inside one of its own signals here, so it is deleted later.
void TerminalEngine::detachLine() {
    if (!m_line)
        return;
    abandonReceive(QStringLiteral("the line was closed"));
    Line* line = m_line.release();
    line->disconnect(this);
    line->close();
    line->deleteLater();
}

void TerminalEngine::onLost(const QString& reason) {
    abandonReceive(QStringLiteral("the line was lost (%1)").arg(reason));
    detachLine();
    const QString told = QStringLiteral("The connection to %1 (%2) was lost: %3")
                             .arg(m_openedPort, native(m_openedDevice), reason);
    m_held.notify([this, told] { emit connectionChanged(false, told); });
}

void TerminalEngine::switchLineSettings(const QString& text) {
    QString error;
    const std::optional<LineSettings> parsed = LineSettings::parse(text, &error);
    if (!parsed)
        throw TerminalError(TerminalError::InvalidSettings, error);
    switchLineSettings(*parsed);
}

void TerminalEngine::switchLineSettings(const LineSettings& settings) {
    refuseWhileReceiving();
    if (isOpen()) {
        const HeldNotifications::Hold hold(m_held);
        Line* line = m_line.get();
        line->drain(); // what was sent leaves at the old speed
        // The line may be lost while draining; then the settings wait for the next open.
        QString error;
        if (m_line.get() == line && line->isOpen() && !line->applySettings(settings, &error))
            throw TerminalError(TerminalError::InvalidSettings, error);
    }
    m_lineSettings = settings;
    emit lineSettingsChanged();
}

bool TerminalEngine::canChangeSpeed(QString* why) const {
    return !isOpen() || m_line->canChangeSpeed(why);
}

void TerminalEngine::switchFlowControl(FlowControl flow) {
    if (!isValidFlowControl(int(flow)))
        throw TerminalError(
            TerminalError::InvalidFlowControl,
            QStringLiteral("Invalid handshaking %1: it must be 0 to 3").arg(int(flow)));
    refuseWhileReceiving();
    QString error;
    if (isOpen() && !m_line->applyFlowControl(flow, &error))
        throw TerminalError(TerminalError::InvalidFlowControl, error);
    m_flow = flow;
}

// ---- output

void TerminalEngine::refuseWhileReceiving() const {
    if (receiving())
        throw TerminalError(TerminalError::TransferBusy, DownloadRunning);
}

void TerminalEngine::sendText(const QString& text) {
    send(text.toLatin1());
}

void TerminalEngine::send(const QByteArray& bytes) {
    refuseWhileReceiving();
    if (isOpen())
        m_line->write(bytes);
}

void TerminalEngine::sendTransferCancel() {
    send(XmodemReceiver::cancelSequence());
}

int TerminalEngine::pendingOutput() const {
    return isOpen() ? int(std::min<qint64>(INT_MAX, m_line->pendingOutput())) : 0;
}

void TerminalEngine::discardOutput() {
    if (isOpen())
        m_line->discardOutput();
}

void TerminalEngine::pause(int ms) {
    if (ms <= 0)
        return;
    emit pauseStarted(ms);
    const HeldNotifications::Hold hold(m_held);
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // What has arrived by the end of the pause is on the screen when it returns.
    if (isOpen())
        m_line->readPending();
}

QByteArray TerminalEngine::collectWhile(const std::function<void()>& work) {
    struct Collecting {
        TerminalEngine& engine;
        explicit Collecting(TerminalEngine& e) : engine(e) {
            engine.m_collected.clear();
            engine.m_collecting = true;
        }
        ~Collecting() { engine.m_collecting = false; }
    } collecting(*this);
    work();
    return std::exchange(m_collected, QByteArray());
}

// ---- received data and notifications

void TerminalEngine::onReceived(const QByteArray& bytes) {
    if (receiving()) { // XMODEM: its bytes are its own, only what follows its end is not
        XmodemTransfer* transfer = m_transfer; // once finished, deleted later, not meanwhile
        const qsizetype used = transfer->feed(bytes);
        if (used < bytes.size())
            onReceived(transfer->textHeldBack() + bytes.mid(used));
        else if (receiving() && isOpen())
            m_line->expect(m_transfer->blockBytesToCome());
        return;
    }
    if (m_ended)
        m_ended->feed(bytes); // the screen has them all the same
    if (m_collecting)
        m_collected += bytes;
    writeCapture(bytes);
    feedScreen(bytes);
    emit received(bytes);
    // All of the chunk's prompts are queued before the first handler runs, so that none is
    // lost if a handler fails.
    QList<QByteArray> lines;
    const QList<int> found = m_watcher->feed(bytes, &lines);
    for (qsizetype i = 0; i < found.size(); ++i) {
        const int index = found[i];
        const QString line = QString::fromLatin1(lines[i]);
        m_held.queue([this, index, line] { emit promptFound(index, line); });
    }
    m_held.deliverIfIdle();
}

void TerminalEngine::writeCapture(const QByteArray& bytes) {
    if (!m_capture->isOpen())
        return;
    QString error;
    if (!m_capture->write(bytes, &error)) {
        // Stop rather than go on with a file that silently misses text; the user is told.
        m_capture->close();
        m_held.queue([this, error] { emit captureFailed(error); });
    }
}

void TerminalEngine::feedScreen(const QByteArray& bytes) {
    m_screen->feed(bytes);
    if (m_screen->takeBells() > 0)
        emit bell();
    emit screenChanged();
}

// ---- screen

QString TerminalEngine::screenText() const {
    return m_screen->text();
}

void TerminalEngine::clearScreen() {
    m_screen->clear();
    emit screenChanged();
    emit endRequested();
}

void TerminalEngine::showNote(const QString& text, Note note) {
    QByteArray line = text.toLatin1() + "\r\n";
    if (m_screen->cursorColumn() > 0)
        line.prepend("\r\n");
    m_screen->feed(line);
    if (note == Note::Captured)
        writeCapture(line);
    emit screenChanged();
    emit endRequested();
    m_held.scheduleDelivery(); // a capture that failed is told, from the event loop
}

// ---- capture

void TerminalEngine::startCapture(const QString& path) {
    if (isOpen()) {
        const HeldNotifications::Hold hold(m_held);
        m_line->readPending(); // what has already arrived belongs to the running capture
    }
    QString error;
    if (!m_capture->open(path, &error))
        throw TerminalError(TerminalError::FileFailed, error);
}

void TerminalEngine::stopCapture() {
    if (isOpen()) {
        const HeldNotifications::Hold hold(m_held);
        m_line->readPending(); // what has already arrived belongs to the capture
    }
    m_capture->close();
}

QString TerminalEngine::capturePath() const {
    return m_capture->path();
}

// ---- prompt watching

void TerminalEngine::watchPrompts(const QStringList& prompts) {
    m_watcher->setPrompts(prompts);
}

// ---- XMODEM-1K receive

void TerminalEngine::receiveInto(const QString& path, qint64 announcedBytes) {
    if (receiving())
        throw TerminalError(TerminalError::TransferBusy,
                            QStringLiteral("Cannot receive into %1: a receive into %2 is running")
                                .arg(native(path), native(m_transfer->target())));
    if (!isOpen())
        throw TerminalError(
            TerminalError::PortNotOpen,
            QStringLiteral("Cannot receive into %1: the line is not open").arg(native(path)));
    if (m_ended)
        m_ended->deleteLater();
    auto* transfer = new XmodemTransfer(path, this);
    connect(transfer, &XmodemTransfer::sendBytes, this, [this](const QByteArray& bytes) {
        if (isOpen())
            m_line->write(bytes);
    });
    connect(transfer, &XmodemTransfer::finished, this, &TerminalEngine::onReceiveFinished);
    QString error;
    if (!transfer->start(&error, announcedBytes)) {
        delete transfer;
        // The sender is waiting for us: cancel at once, so that it gives up and goes back to
        // its console speed instead of holding the line at the download speed for a minute.
        m_line->write(XmodemReceiver::cancelSequence());
        throw TerminalError(TerminalError::FileFailed,
                            error + QStringLiteral("\nThe download was cancelled."));
    }
    m_transfer = transfer;
    emit receiveStarted(transfer);
}

void TerminalEngine::cancelReceive() {
    if (receiving())
        m_transfer->cancel();
}

bool TerminalEngine::receiving() const {
    return m_transfer && m_transfer->active();
}

void TerminalEngine::onReceiveFinished(bool ok, const QString& message) {
    if (m_ended)
        m_ended->deleteLater();
    m_ended = std::exchange(m_transfer, nullptr); // it may still be inside feed()
    m_screen->feed("\r\n" + message.toLatin1() + "\r\n");
    emit screenChanged();
    emit receiveFinished(ok, message);
}

void TerminalEngine::abandonReceive(const QString& reason) {
    if (receiving())
        m_transfer->abort(reason);
}
