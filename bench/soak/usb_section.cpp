// SPDX-License-Identifier: GPL-3.0-or-later
#include "usb_section.h"

#include "common/board_status.h"
#include "common/message_service.h"
#include "common/operation_state.h"
#include "common/progress.h"
#include "common/sim_clock.h"
#include "link_usb/board_model.h"
#include "link_usb/sim_serial_ops.h"
#include "link_usb/usb_link.h"
#include "operations/programmer.h"
#include "operations/usb_pager_link.h"
#include "registry/memory_registry.h"

#include <cstdio>

namespace rq517::soak {

namespace {

constexpr int Com = 3;
// One request per block: a clean read, write or verify of a whole image sends Blocks requests.
constexpr int Blocks = PagerImage::Size / UsbPagerLink::BlockSize;
// The link's own waits: a pause before each read reply, the reply time-out, the poll step.
constexpr quint32 ReadPauseMs = 300;
constexpr quint32 ReplyTimeoutMs = 2000;
constexpr quint32 PollSlackMs = 20;

// Count is not a fault but the number of enumerators, used to draw a fault uniformly; None is
// among the draws, so some transfers run clean.
enum class Fault { None, Silence, Noise, ShortReply, BadChecksum, BadAck, HangUp, Count };

const char* faultName(Fault f)
{
    // Indexed by the enum value, so the names must stay in Fault's order; Count has no entry.
    static const char* names[] = {"none",         "silence", "noise",  "short reply",
                                  "bad checksum", "bad ack", "hang-up"};
    return names[int(f)];
}

// Passes every call to the simulated ports and arms the fault on the board when the
// request it was chosen for goes out.
class FaultingSerialOps : public SerialOps {
public:
    // Keeps references to the simulated ports and the board, which must outlive this object.
    FaultingSerialOps(SimSerialOps& sim, BoardModel& board) : m_sim(sim), m_board(board) {}

    Fault fault = Fault::None;
    int armAt = 0;       // 1-based request number
    QByteArray noise;    // for Noise
    int hangupAfter = 0; // reply bytes the board still sends, for HangUp
    int requests = 0;
    // Set once the fault takes effect and never cleared within a transfer; it becomes the
    // outcome's faultHit.
    bool hit = false;

    int sio_open(int port) override { return m_sim.sio_open(port); }
    int sio_ioctl(int port, int baud, int mode) override
    {
        return m_sim.sio_ioctl(port, baud, mode);
    }
    int sio_SetReadTimeouts(int port, int t, int i) override
    {
        return m_sim.sio_SetReadTimeouts(port, t, i);
    }
    int sio_SetWriteTimeouts(int port, int t) override
    {
        return m_sim.sio_SetWriteTimeouts(port, t);
    }
    int sio_flush(int port, int func) override { return m_sim.sio_flush(port, func); }
    int sio_iqueue(int port) override { return m_sim.sio_iqueue(port); }
    int sio_read(int port, char* buf, int len) override { return m_sim.sio_read(port, buf, len); }
    int sio_getch(int port) override { return m_sim.sio_getch(port); }
    int sio_lstatus(int port) override { return m_sim.sio_lstatus(port); }
    int sio_close(int port) override { return m_sim.sio_close(port); }
    OpenFailure openFailure(int port) const override { return m_sim.openFailure(port); }

    int sio_write(int port, const char* buf, int len) override
    {
        ++requests;
        // Classifies the request by its length and byte 11; the result matters only to the BadAck
        // case below.
        const bool isWrite = len > 11 && buf[11] == 0x53;
        // The board is armed before the request reaches the simulator, so its reply to this very
        // request already carries the fault.
        if (requests == armAt)
            arm();
        // From the armed request on, any fault counts as hit at once, except BadAck, which counts
        // only when a request classed as a write is sent. For example, BadAck armed in a plain
        // read never sets hit.
        if (requests >= armAt && fault != Fault::None)
            hit = hit || fault != Fault::BadAck || isWrite;
        const int rc = m_sim.sio_write(port, buf, len);
        // Noise is queued on the port only after the armed request has been passed on.
        if (requests == armAt && fault == Fault::Noise)
            m_sim.inject(port, noise);
        return rc;
    }

private:
    void arm()
    {
        switch (fault) {
        case Fault::Silence:
            m_board.setMemoryFault(BoardFault::Silent);
            break;
        case Fault::ShortReply:
            m_board.setMemoryFault(BoardFault::ShortReply);
            break;
        case Fault::BadChecksum:
            m_board.setMemoryFault(BoardFault::BadChecksum);
            break;
        case Fault::BadAck:
            m_board.setMemoryFault(BoardFault::BadAck);
            break;
        case Fault::HangUp:
            // The hang-up point is counted from the bytes the board has sent so far, so it falls 0
            // to 15 bytes into what the board sends from this request on.
            m_board.setHangupAfter(m_board.bytesSent() + hangupAfter);
            break;
        default:
            break;
        }
    }

    SimSerialOps& m_sim;
    BoardModel& m_board;
};

class CountingStatus : public BoardStatusView {
public:
    // Records the last connection state reported. It starts true, so a transfer that reports
    // nothing leaves the board counted as present.
    void setBoardConnected(bool c) override { connected = c; }
    void setPresenceTimerEnabled(bool) override {}
    bool connected = true;
};

PagerImage toImage(const std::array<quint8, BoardModel::MemorySize>& m)
{
    return PagerImage(m);
}

// Requests a clean transfer sends.
int requestsOf(TransferKind k)
{
    // Mixed sends a write pass and then a verify pass, one request per block in each.
    return k == TransferKind::Mixed ? 2 * Blocks : Blocks;
}

} // namespace

Figures UsbSection::run(std::mt19937& rng, int transfers, bool verbose)
{
    Figures fig;
    for (int t = 0; t < transfers; ++t) {
        // The kind is drawn uniformly from the four TransferKind values.
        const auto kind = TransferKind(rng() % 4);
        SimClock clock;
        MemoryRegistry registry;
        // Registers COM3 in the in-memory registry, matching Com, so the link can look up the
        // board's port.
        registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                           "\\Device\\Serial3", "COM3");
        clsRegistryAccess access(registry);
        SimSerialOps sim(clock);
        // Each transfer gets a simulated latency of 0 to 199 ms.
        sim.setLatencyMs(int(rng() % 200));
        BoardModel board;
        sim.addBoard(Com, &board);
        FaultingSerialOps sio(sim, board);
        ScriptedMessages messages;
        CountingStatus status;
        OperationState operation;
        UsbLink link(sio, clock, access, status);
        // BoardPort is set directly, so the link starts with the board already on Com; the checks
        // at the end test whether it is still there.
        link.BoardPort = Com;
        link.PortCount = 1;
        UsbPagerLink usb(link);
        Programmer programmer(PortType::USB, &usb, nullptr, operation);
        NullProgress progress;

        sio.fault = Fault(rng() % int(Fault::Count));
        // armAt ranges from 1 to requestsOf(kind)+1; for a read that is 1 to Blocks+1.
        sio.armAt = 1 + int(rng() % (requestsOf(kind) + 1)); // one past the end: never hit
        sio.hangupAfter = int(rng() % 16);                   // within any reply
        // Noise is 1 to 40 random bytes. These draws happen whatever fault was chosen.
        sio.noise = QByteArray(1 + int(rng() % 40), '\0');
        for (char& c : sio.noise)
            c = char(rng() & 0xFF);

        PagerState state;
        state.image = randomImage(rng);
        // The pager's starting memory is drawn independently of the program's image, so the read
        // and write checks can tell whether the image or the memory was moved.
        const PagerImage boardStart = randomImage(rng);
        for (int i = 0; i < PagerImage::Size; ++i)
            board.memory()[size_t(i)] = boardStart[i];
        // A verify on its own compares with what the pager holds, so only a fault fails it.
        if (kind == TransferKind::Verify)
            state.image = boardStart;

        Outcome o;
        o.kind = kind;
        o.imageBefore = state.image;
        o.boardBefore = boardStart;
        o.written = state.image;
        const QString readErr = "Read error!", readTimeOut = "Read Time Out!",
                      writeErr = "Write error!";
        switch (kind) {
        case TransferKind::Read:
            o.successTexts = {"Read success!"};
            o.failureTexts = {readErr, readTimeOut};
            break;
        case TransferKind::Write:
            // No success text is set for a write, so a successful write must show no message.
            o.failureTexts = {writeErr};
            break;
        case TransferKind::Verify:
        case TransferKind::Mixed:
            o.successTexts = {"Verify Success!"};
            o.failureTexts = {readErr, readTimeOut, writeErr};
            break;
        }
        // Each request waits at most its pause and its reply time-out.
        o.limitMs = quint32(requestsOf(kind)) * (ReadPauseMs + ReplyTimeoutMs + PollSlackMs) + 50;

        // Time is measured on the simulated clock, which the link's waits advance, so long
        // time-outs cost no real time.
        const quint32 start = clock.nowMs();
        const TransferOutcome outcome = runTransfer(programmer, kind, state, progress);
        o.elapsedMs = clock.nowMs() - start;
        // The outcome is shown through the scripted message service, and the checks read the texts
        // back from it.
        showOutcome(messages, outcome);
        o.succeeded = outcome.ok;
        o.faultHit = sio.hit;
        o.messages = messages.texts();
        o.imageAfter = state.image;
        o.boardAfter = toImage(board.memory());
        // The port must be closed after every transfer, whether it failed or not.
        o.linkLeftClosed = !sim.isOpen(Com);

        QStringList bad = violations(o);
        // A board that went away is forgotten and shown as gone; any other failure keeps it.
        const bool gone = o.faultHit && sio.fault == Fault::HangUp;
        // Only a HangUp that was actually hit counts as gone; the link must then have dropped
        // BoardPort to -1 and reported the board disconnected.
        if (gone && (link.BoardPort != -1 || status.connected))
            bad << "hung-up board still taken as present";
        // Every other case, including the other faults, must leave the board on Com.
        if (!gone && link.BoardPort != Com)
            bad << "board forgotten without a hang-up";

        ++fig.transfers;
        // Transfers drawn with Fault::None count in neither fault figure, and this section never
        // adds to faultsAbsorbed.
        if (sio.fault != Fault::None)
            ++(o.faultHit ? fig.faultsInjected : fig.faultsUnreached);
        fig.violations += int(bad.size());
        // A transfer is printed only when verbose is set or a rule broke, with each violation on
        // its own indented line.
        if (verbose || !bad.isEmpty()) {
            const QString at = sio.fault == Fault::None
                                   ? QString()
                                   : QString(" at request %1%2")
                                         .arg(sio.armAt)
                                         .arg(o.faultHit ? "" : " (not reached)");
            std::printf(
                "usb #%d %s, fault %s%s: %s, %u ms%s%s\n", t, kindName(kind), faultName(sio.fault),
                qPrintable(at), o.succeeded ? "ok" : "failed", o.elapsedMs,
                bad.isEmpty() ? "" : "\n  VIOLATION: ", qPrintable(bad.join("\n  VIOLATION: ")));
        }
    }
    return fig;
}

} // namespace rq517::soak
