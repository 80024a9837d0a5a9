#include "TerminalControl.h"

#include "AppSettings.h"
#include "CaptureFile.h"
#include "PortName.h"
#include "PromptWatcher.h"
#include "Screen.h"
#include "ScreenView.h"
#include "SerialLine.h"
#include "TerminalError.h"
#include "TransferProgress.h"
#include "XmodemReceiver.h"
#include "XmodemTransfer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

TerminalControl::TerminalControl(QWidget* parent, LineFactory lineFactory)
    : QWidget(parent), m_lineFactory(std::move(lineFactory)), m_screen(std::make_unique<Screen>()),
      m_watcher(std::make_unique<PromptWatcher>()), m_capture(std::make_unique<CaptureFile>()) {
    if (!m_lineFactory)
        m_lineFactory = [] { return std::make_unique<SerialLine>(); };
    m_lineSettings = *LineSettings::parse(AppSettings::LinePreset);
    m_view = new ScreenView(*m_screen, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    connect(m_view, &ScreenView::keyPressed, this, &TerminalControl::keyPress);
}

TerminalControl::~TerminalControl() {
    delete m_view; // it paints from m_screen, which goes before the children
    if (m_line) {
        m_line->disconnect(this);
        m_line->close();
    }
}

// ---- line

bool TerminalControl::lineOpen() const {
    return m_line && m_line->isOpen();
}

Line* TerminalControl::line() const {
    return lineOpen() ? m_line.get() : nullptr;
}

void TerminalControl::setLineOpen(bool open) {
    if (open == lineOpen())
        return;
    if (!open) {
        detachLine();
        emit connectionChanged(false, {});
        return;
    }
    detachLine(); // a line that was lost
    const QString device = PortName::device(m_commPort, AppSettings::loadPorts());
    std::unique_ptr<Line> line = m_lineFactory();
    OpenFailure failure;
    if (!line->open(device, m_lineSettings, Handshaking(m_handshaking), &failure))
        throw TerminalError(TerminalError::PortOpenFailed,
                            failure.message(m_commPort, QDir::toNativeSeparators(device)));
    m_line = std::move(line);
    m_openedPort = m_commPort;
    m_openedDevice = device;
    attach(m_line.get());
    m_watcher->reset();
    emit connectionChanged(true, {});
}

void TerminalControl::attach(Line* line) {
    connect(line, &Line::received, this, &TerminalControl::onReceived);
    connect(line, &Line::lineError, this, [this](int code) {
        notify({Notification::Event, code, {}});
    });
    connect(line, &Line::lost, this, &TerminalControl::onLost);
}

// The line object may be inside one of its own signals here, so it is deleted later.
void TerminalControl::detachLine() {
    if (!m_line)
        return;
    abortReceive(QStringLiteral("the line was closed")); // XMODEM
    Line* line = m_line.release();
    line->disconnect(this);
    line->close();
    line->deleteLater();
}

void TerminalControl::onLost(const QString& reason) {
    abortReceive(QStringLiteral("the line was lost (%1)").arg(reason)); // XMODEM
    detachLine();
    notify({Notification::Lost, 0,
            QStringLiteral("The connection to %1 (%2) was lost: %3")
                .arg(m_openedPort, QDir::toNativeSeparators(m_openedDevice), reason)});
}

QString TerminalControl::settings() const {
    return m_lineSettings.toString();
}

void TerminalControl::setSettings(const QString& settings) {
    QString error;
    const std::optional<LineSettings> parsed = LineSettings::parse(settings, &error);
    if (!parsed)
        throw TerminalError(TerminalError::InvalidSettings, error);
    refuseWhileReceiving();
    if (lineOpen()) {
        const Hold hold(*this);
        Line* line = m_line.get();
        line->drain(); // what was sent leaves at the old speed
        // The line may be lost while draining; then the settings wait for the next open.
        if (m_line.get() == line && line->isOpen() && !line->applySettings(*parsed, &error))
            throw TerminalError(TerminalError::InvalidSettings, error);
    }
    m_lineSettings = *parsed;
}

QString TerminalControl::commPort() const {
    return m_commPort;
}

void TerminalControl::setCommPort(const QString& port) {
    m_commPort = port;
}

int TerminalControl::handshaking() const {
    return m_handshaking;
}

void TerminalControl::setHandshaking(int mode) {
    if (!isValidHandshaking(mode))
        throw TerminalError(TerminalError::InvalidHandshaking,
                            QStringLiteral("Invalid handshaking %1: it must be 0 to 3").arg(mode));
    refuseWhileReceiving();
    QString error;
    if (lineOpen() && !m_line->applyHandshaking(Handshaking(mode), &error))
        throw TerminalError(TerminalError::InvalidHandshaking, error);
    m_handshaking = mode;
}

// ---- output

void TerminalControl::setSendText(const QString& text) {
    sendBytes(text.toLatin1());
}

void TerminalControl::refuseWhileReceiving() const {
    if (receiving())
        throw TerminalError(TerminalError::TransferBusy, DownloadRunning);
}

void TerminalControl::sendBytes(const QByteArray& bytes) {
    refuseWhileReceiving();
    if (lineOpen())
        m_line->write(bytes);
}

int TerminalControl::pendingOutput() const {
    return lineOpen() ? int(std::min<qint64>(INT_MAX, m_line->pendingOutput())) : 0;
}

void TerminalControl::discardPendingOutput() {
    if (lineOpen())
        m_line->discardOutput();
}

void TerminalControl::setPauseMs(int ms) {
    if (ms <= 0)
        return;
    const Hold hold(*this);
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // What has arrived by the end of the pause is on the screen when it returns.
    if (lineOpen())
        m_line->readPending();
}

QByteArray TerminalControl::collectWhile(const std::function<void()>& work) {
    struct Collecting {
        TerminalControl& comm;
        explicit Collecting(TerminalControl& c) : comm(c) {
            comm.m_collected.clear();
            comm.m_collecting = true;
        }
        ~Collecting() { comm.m_collecting = false; }
    } collecting(*this);
    work();
    return std::exchange(m_collected, QByteArray());
}

TerminalControl::Hold::Hold(TerminalControl& comm) : m_comm(comm) {
    ++m_comm.m_holdDepth;
}

TerminalControl::Hold::~Hold() {
    // Not from here: the caller of the pause or member is still running.
    if (--m_comm.m_holdDepth == 0)
        m_comm.scheduleDelivery();
}

// ---- received data and notifications

void TerminalControl::onReceived(const QByteArray& bytes) {
    if (receiving()) { // XMODEM: its bytes are its own, only what follows its end is not
        XmodemTransfer* transfer = m_transfer; // once finished, deleted later, not meanwhile
        const qsizetype used = transfer->feed(bytes);
        if (used < bytes.size())
            onReceived(transfer->textHeldBack() + bytes.mid(used));
        else if (receiving() && lineOpen())
            m_line->expect(m_transfer->blockBytesToCome());
        return;
    }
    if (m_collecting)
        m_collected += bytes;
    if (m_capture->isOpen()) {
        QString error;
        if (!m_capture->write(bytes, &error)) {
            // Stop rather than go on with a file that silently misses text; the user is told.
            m_capture->close();
            m_pending.push_back({Notification::CaptureFailed, 0, error});
        }
    }
    m_screen->feed(bytes);
    if (m_screen->takeBells() > 0)
        QApplication::beep();
    m_view->refresh();
    emit received(bytes);
    // All of the chunk's prompts are queued before the first handler runs, so that none is
    // lost if a handler fails.
    QList<QByteArray> lines;
    const QList<int> found = m_watcher->feed(bytes, &lines);
    for (qsizetype i = 0; i < found.size(); ++i)
        m_pending.push_back({Notification::Trigger, found[i], QString::fromLatin1(lines[i])});
    deliverIfIdle();
}

void TerminalControl::notify(Notification notification) {
    m_pending.push_back(std::move(notification));
    deliverIfIdle();
}

// Delivers at once when no pause holds notifications; otherwise they wait for its end, so a
// handler never runs nested inside a pause and two commands never interleave on the line. A
// handler's message box is not a pause: what arrives while one is open runs at once, nested,
// so that an alert left open cannot hold up the instrument's dialogue.
void TerminalControl::deliverIfIdle() {
    if (m_holdDepth == 0 && !m_pending.empty())
        deliverNotifications();
}

void TerminalControl::scheduleDelivery() {
    if (!m_deliveryScheduled && !m_pending.empty()) {
        m_deliveryScheduled = true;
        QTimer::singleShot(0, this, &TerminalControl::deliverNotifications);
    }
}

void TerminalControl::deliverNotifications() {
    m_deliveryScheduled = false;
    if (m_holdDepth > 0)
        return;
    QPointer<TerminalControl> self(this);
    struct Reset {
        QPointer<TerminalControl>& self;
        ~Reset() {
            if (self && self->m_holdDepth == 0)
                self->scheduleDelivery(); // a handler failed and left some waiting
        }
    } reset{self};
    while (self && !m_pending.empty() && m_holdDepth == 0) {
        Notification n = std::move(m_pending.front());
        m_pending.pop_front();
        switch (n.kind) {
        case Notification::Trigger:
            m_triggerIndex = n.value;
            m_triggerLine = n.text;
            emit triggerMatched(n.value);
            break;
        case Notification::Event:
            m_eventCode = n.value;
            emit lineEvent(n.value);
            break;
        case Notification::Lost:
            emit connectionChanged(false, n.text);
            break;
        case Notification::CaptureFailed:
            emit captureFailed(n.text);
            break;
        }
    }
}

// ---- screen

QString TerminalControl::screenText() const {
    return m_screen->text();
}

void TerminalControl::setScreenText(const QString& text) {
    m_screen->clear();
    m_screen->feed(text.toLatin1());
    m_view->scrollToEnd();
}

void TerminalControl::showNote(const QString& text) {
    if (m_screen->cursorColumn() > 0)
        m_screen->feed("\r\n");
    m_screen->feed(text.toLatin1() + "\r\n");
    m_view->refresh();
    m_view->scrollToEnd();
}

void TerminalControl::showEnd() {
    m_view->scrollToEnd();
}

// ---- capture

void TerminalControl::setCaptureTo(const QString& path) {
    if (lineOpen()) {
        const Hold hold(*this);
        m_line->readPending(); // what has already arrived belongs to the running capture
    }
    if (path.isEmpty()) {
        m_capture->close();
        return;
    }
    QString error;
    if (!m_capture->open(path, &error))
        throw TerminalError(TerminalError::FileFailed, error);
}

QString TerminalControl::captureTo() const {
    return m_capture->path();
}

// ---- prompt watching

QString TerminalControl::triggerDelimiter() const {
    return m_triggerDelimiter;
}

void TerminalControl::setTriggerDelimiter(const QString& delimiter) {
    m_triggerDelimiter = delimiter;
    m_watcher->setPrompts(m_triggerList, m_triggerDelimiter);
}

QString TerminalControl::triggerList() const {
    return m_triggerList;
}

void TerminalControl::setTriggerList(const QString& list) {
    m_triggerList = list;
    m_watcher->setPrompts(m_triggerList, m_triggerDelimiter);
}

int TerminalControl::triggerIndex() const {
    return m_triggerIndex;
}

int TerminalControl::eventCode() const {
    return m_eventCode;
}

// ---- XMODEM-1K receive

namespace {
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

void TerminalControl::setReceiveFile(const QString& path, qint64 announcedBytes) {
    if (path.isEmpty()) { // "" gives up a running receive
        if (receiving())
            m_transfer->cancel();
        return;
    }
    if (receiving())
        throw TerminalError(TerminalError::TransferBusy,
                            QStringLiteral("Cannot receive into %1: a receive into %2 is running")
                                .arg(native(path), native(m_transfer->target())));
    if (!lineOpen())
        throw TerminalError(
            TerminalError::PortNotOpen,
            QStringLiteral("Cannot receive into %1: the line is not open").arg(native(path)));
    auto* transfer = new XmodemTransfer(path, this);
    connect(transfer, &XmodemTransfer::sendBytes, this, [this](const QByteArray& bytes) {
        if (lineOpen())
            m_line->write(bytes);
    });
    connect(transfer, &XmodemTransfer::finished, this, &TerminalControl::onReceiveFinished);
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
    if (!m_progress) {
        m_progress = new TransferProgress(this);
        if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
            box->addWidget(m_progress);
    }
    m_progress->follow(transfer);
}

bool TerminalControl::receiving() const {
    return m_transfer && m_transfer->active();
}

void TerminalControl::onReceiveFinished(bool ok, const QString& message) {
    if (m_transfer)
        m_transfer->deleteLater(); // it may still be inside feed()
    m_transfer = nullptr;
    m_screen->feed("\r\n" + message.toLatin1() + "\r\n");
    m_view->refresh();
    emit receiveFinished(ok, message);
}

void TerminalControl::abortReceive(const QString& reason) {
    if (receiving())
        m_transfer->abort(reason);
}

void TerminalControl::receiveAskingForFile() {
    if (!lineOpen()) // no use naming a file that cannot be received
        throw TerminalError(TerminalError::PortNotOpen,
                            QStringLiteral("Cannot receive a file: the line is not open"));
    const QString path = m_saveFileAsker ? m_saveFileAsker() : askSaveFile();
    if (!path.isEmpty())
        setReceiveFile(path);
}

void TerminalControl::setSaveFileAsker(std::function<QString()> asker) {
    m_saveFileAsker = std::move(asker);
}

QString TerminalControl::askSaveFile() {
    return QFileDialog::getSaveFileName(this, tr("Receive a File by XMODEM-1K"),
                                        QStringLiteral("data.DATX"),
                                        tr("Data files (*.DATX);;All files (*)"));
}
// ---- end of XMODEM-1K receive
