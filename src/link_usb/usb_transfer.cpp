// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/board_frames.h"
#include "link_usb/usb_link.h"

namespace rq517 {

namespace {
// The waits check their deadline only between sleeps of this length, so a time-out is noticed up
// to one step late.
constexpr int PollStepMs = 10;
constexpr int ReplyTimeoutMs = 2000;
// Each read request is followed by this fixed pause before the reply is awaited, so every block
// costs at least 300 ms.
constexpr int ReadPauseMs = 300;
constexpr int TransferBlock = 128;

const QString ReadError = QStringLiteral("Read error!");
const QString WriteError = QStringLiteral("Write error!");

// Example: first=10, last=9 is refused, as is any `blockSize` above `frames::MaxBlock`.
bool rangeValid(int first, int last, int blockSize)
{
    return first >= 0 && first <= last && last < PagerImage::Size && blockSize >= 1 &&
           blockSize <= frames::MaxBlock;
}

// Restores the previous progress sink when a transfer returns.
class ProgressScope {
public:
    // Holds a reference to the slot itself. After a Read or Verify returns, a direct
    // `usb_read_range` call moves the previous sink again.
    ProgressScope(ProgressSink*& slot, ProgressSink& sink) : m_slot(slot), m_saved(slot)
    {
        m_slot = &sink;
    }
    ~ProgressScope() { m_slot = m_saved; }

private:
    ProgressSink*& m_slot;
    ProgressSink* m_saved;
};
} // namespace

// Unsigned subtraction gives the right elapsed time even if the millisecond clock wraps. The
// strict `>` lets the wait run somewhat past `timeoutMs` before giving up.
UsbLink::Wait UsbLink::waitForQueue(int need, int timeoutMs)
{
    const quint32 start = m_clock.nowMs();
    for (;;) {
        const int waiting = m_sio.sio_iqueue(BoardPort);
        if (waiting < 0)
            return Wait::LinkFailed;
        if (waiting >= need)
            return Wait::Done;
        if (m_clock.nowMs() - start > quint32(timeoutMs))
            return Wait::TimedOut;
        m_clock.idle(PollStepMs);
    }
}

// The last sleep is trimmed so the pause ends on time. For example, with ms=300 and 295 elapsed,
// it idles 5 ms.
UsbLink::Wait UsbLink::pauseOnPort(int ms)
{
    const quint32 start = m_clock.nowMs();
    for (;;) {
        if (m_sio.sio_iqueue(BoardPort) < 0)
            return Wait::LinkFailed;
        const quint32 elapsed = m_clock.nowMs() - start;
        if (elapsed >= quint32(ms))
            return Wait::Done;
        m_clock.idle(qMin(PollStepMs, int(quint32(ms) - elapsed)));
    }
}

// The port is recorded before opening so `closeIfOpen` can still close it if a presence tick
// resets `BoardPort` mid-transfer. A failed open only records the fault; the result comes from the
// flush, which fails on a port that did not open.
bool UsbLink::opening()
{
    m_transferPort = BoardPort;
    m_linkFault = {};
    if (m_sio.sio_lstatus(BoardPort) < 0 && !open_board_port(BoardPort))
        m_linkFault = m_sio.openFailure(BoardPort);
    return m_sio.sio_flush(BoardPort, SioCode::FlushBoth) >= 0;
}

void UsbLink::closeIfOpen()
{
    // Both ports are tried because a tick may have changed `BoardPort`. The `lstatus` check skips
    // ports that are not open.
    for (int port : {m_transferPort, BoardPort}) {
        if (port >= 0 && m_sio.sio_lstatus(port) >= 0)
            m_sio.sio_close(port);
    }
    m_transferPort = -1;
}

// Keeps an open failure recorded by `opening`; any other loss becomes Other with empty device and
// detail. Refreshing `PortCount` means `presenceTick` rediscovers only when later listings show
// more ports than now.
TransferOutcome UsbLink::linkFailure(TransferKind kind, const QString& message)
{
    if (m_linkFault.problem == OpenProblem::None)
        m_linkFault = {OpenProblem::Other, {}, {}};
    closeIfOpen();
    PortCount = int(serialPortList().size());
    BoardPort = -1;
    m_status.setBoardConnected(false);
    TransferOutcome failed = TransferOutcome::failure(kind);
    failed.say(message);
    return failed;
}

// Used for time-outs and refused replies: `BoardPort` is kept, and `m_linkFault` keeps the None
// set by `opening`.
TransferOutcome UsbLink::failTransfer(TransferKind kind, const QString& message)
{
    closeIfOpen();
    TransferOutcome failed = TransferOutcome::failure(kind);
    failed.say(message);
    return failed;
}

TransferOutcome UsbLink::usb_read_range(int first, int last, int blockSize)
{
    // A range outside the memory or a block size the frames cannot carry is a caller's
    // mistake, not a sign of the board: refuse it without touching the board's state.
    if (!rangeValid(first, last, blockSize)) {
        TransferOutcome refused = TransferOutcome::failure(TransferKind::Read);
        refused.say(ReadError);
        return refused;
    }
    // The buffer is indexed by address. For example, first=256, last=511 gives 512 bytes, of which
    // 0–255 stay zero.
    m_readBuffer = QByteArray(last + 1, '\0');
    processEvents();
    if (!opening())
        return linkFailure(TransferKind::Read, ReadError);

    for (int a = first; a <= last;) {
        const int n = frames::blockLength(a, blockSize, last);
        const QByteArray request = frames::readRequest(a, n);
        if (m_sio.sio_write(BoardPort, request.constData(), int(request.size())) < 0)
            return linkFailure(TransferKind::Read, ReadError);
        if (pauseOnPort(ReadPauseMs) == Wait::LinkFailed)
            return linkFailure(TransferKind::Read, ReadError);

        // For n=128, the read expects 143 bytes. The data is taken from offset 13, bytes 13–140.
        const int replyLength = n + 15;
        switch (waitForQueue(replyLength, ReplyTimeoutMs)) {
        case Wait::LinkFailed:
            return linkFailure(TransferKind::Read, ReadError);
        case Wait::TimedOut:
            return failTransfer(TransferKind::Read, QStringLiteral("Read Time Out!"));
        case Wait::Done:
            break;
        }
        QByteArray reply(replyLength, '\0');
        const int got = m_sio.sio_read(BoardPort, reply.data(), replyLength);
        if (got < 0)
            return linkFailure(TransferKind::Read, ReadError);
        reply.truncate(got);
        // A short or refused reply is a protocol failure, not a lost link, so the board stays
        // known.
        if (got != replyLength || !frames::readReplyAccepted(reply))
            return failTransfer(TransferKind::Read, ReadError);

        m_readBuffer.replace(a, n, reply.constData() + 13, n);
        a += blockSize;
        // The bar moves only for ranges starting at 0, to the next block's address: 128, 256, and
        // so on.
        if (first == 0)
            m_progress->setPosition(a);
    }
    if (m_sio.sio_close(BoardPort) < 0)
        return linkFailure(TransferKind::Read, ReadError);
    // Only the success path clears this here; the failure paths clear it inside `closeIfOpen`.
    m_transferPort = -1;
    return TransferOutcome::success(TransferKind::Read);
}

TransferOutcome UsbLink::usb_read_image(PagerState& state, int first, int last,
                                        ProgressSink& progress)
{
    ProgressScope scope(m_progress, progress);
    progress.start(last - 8, first, BarColor::Purple, QStringLiteral("Reading Now......."));
    processEvents();

    // The image is copied only after this succeeds, so a failed read leaves `state` unchanged.
    TransferOutcome outcome = usb_read_range(first, last, TransferBlock);
    if (!outcome.ok)
        return outcome;
    // Only the range read is replaced: the rest of the image is no part of the answer.
    for (int a = first; a <= last; ++a)
        state.image[a] = quint8(m_readBuffer[a]);
    outcome.say(QStringLiteral("Read success!"));
    return outcome;
}

TransferOutcome UsbLink::usb_write_image(const PagerImage& image, int first, int last,
                                         int blockSize, ProgressSink& progress)
{
    if (!rangeValid(first, last, blockSize)) {
        TransferOutcome refused = TransferOutcome::failure(TransferKind::Write);
        refused.say(WriteError);
        return refused;
    }
    if (!opening())
        return linkFailure(TransferKind::Write, WriteError);

    progress.start(last - 16, first, BarColor::Highlight, QStringLiteral("Writing Now......."));
    processEvents();

    for (int a = first; a <= last;) {
        const int n = frames::blockLength(a, blockSize, last);
        const QByteArray request = frames::writeRequest(image, a, n);
        if (m_sio.sio_write(BoardPort, request.constData(), int(request.size())) < 0)
            return linkFailure(TransferKind::Write, WriteError);

        const int ackLength = frames::WriteAckLength;
        switch (waitForQueue(ackLength, ReplyTimeoutMs)) {
        case Wait::LinkFailed:
            return linkFailure(TransferKind::Write, WriteError);
        case Wait::TimedOut:
            return failTransfer(TransferKind::Write, WriteError);
        case Wait::Done:
            break;
        }
        QByteArray ack(ackLength, '\0');
        const int got = m_sio.sio_read(BoardPort, ack.data(), ackLength);
        if (got < 0)
            return linkFailure(TransferKind::Write, WriteError);
        ack.truncate(got);
        if (!frames::writeAckAccepted(ack))
            return failTransfer(TransferKind::Write, WriteError);

        // Unlike the read loop, this advances by the block actually sent, and the bar follows
        // every block whatever `first` is.
        a += n;
        progress.setPosition(a);
    }
    if (m_sio.sio_close(BoardPort) < 0)
        return linkFailure(TransferKind::Write, WriteError);
    m_transferPort = -1;
    return TransferOutcome::success(TransferKind::Write);
}

TransferOutcome UsbLink::usb_verify_image(const PagerImage& image, int first, int last,
                                          ProgressSink& progress)
{
    ProgressScope scope(m_progress, progress);
    progress.start(last - 16, first, BarColor::Purple, QStringLiteral("Verifying Now....."));
    processEvents();

    // A verify that could not read the pager back has not verified anything.
    TransferOutcome outcome = usb_read_range(first, last, TransferBlock);
    // The kind is rewritten before the check, so a failed read-back reports as a Verify failure.
    outcome.kind = TransferKind::Verify;
    if (!outcome.ok)
        return outcome;
    outcome.readBack = m_readBuffer;
    // Stops at the first differing address; `readBack` already holds every byte that was read.
    for (int a = first; a <= last; ++a) {
        if (quint8(m_readBuffer[a]) != image[a]) {
            outcome.ok = false;
            outcome.mismatch = true;
            outcome.say(QStringLiteral("Verify Error!"));
            return outcome;
        }
    }
    outcome.say(QStringLiteral("Verify Success!"));
    return outcome;
}

} // namespace rq517
