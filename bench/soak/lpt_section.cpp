// SPDX-License-Identifier: GPL-3.0-or-later
#include "lpt_section.h"

#include "common/message_service.h"
#include "common/operation_state.h"
#include "common/progress.h"
#include "common/sim_clock.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/lpt_link.h"
#include "operations/lpt_pager_link.h"
#include "operations/programmer.h"

#include <cstdio>

namespace rq517::soak {

namespace {

constexpr quint16 Base = 0x378;
constexpr int Pages = PagerImage::Size / Eeprom24C02::PageSize;
constexpr int NormalCycleUs = Eeprom24C02::DefaultWriteCycleUs;
// Write cycles clearly inside and clearly beyond the polling deadline (AckPollMs from the
// start of polling, plus the attempt under way when it runs out).
constexpr int InsideMaxUs = 19'000;
constexpr int BeyondMinUs = 25'000;
constexpr int BeyondMaxUs = 200'000;

enum class Fault {
    None,
    MissingAck,   // one acknowledge lost on the line
    SilentMemory, // from one acknowledge on, none
    LongCycle,    // one page's write cycle beyond the polling deadline
    CablePulled,  // after a number of register writes
    SlowPart,     // every cycle 10 ms: not a fault
    LongInside,   // one page's cycle long but inside the deadline: not a fault
    Count
};

const char* faultName(Fault f)
{
    static const char* names[] = {"none",
                                  "missing ack",
                                  "silent memory",
                                  "long cycle",
                                  "cable pulled",
                                  "slow part (10 ms)",
                                  "long cycle inside the deadline"};
    return names[int(f)];
}

// Sits between the link and the model. It follows the PC's side of the bus from the
// register writes to know which status reads sample an acknowledge of a byte the PC sent,
// loses acknowledges there, and stretches one page's write cycle.
class FaultingPort : public PortIO {
public:
    FaultingPort(Eeprom24C02& chip) : m_chip(chip) {}

    Fault fault = Fault::None;
    int armAt = 0; // acknowledge number, page number or register writes, 1-based
    int longCycleUs = 0;
    int normalCycleUs = NormalCycleUs;

    // Observation.
    int ackReads = 0;
    int acksDropped = 0;
    int polledAcksDropped = 0; // of a write control byte, which the link polls
    bool cableSeen = false;    // a status read after the cable came off
    bool longCycleReached = false;
    bool claimed = false;

    quint8 Inp32(quint16 address) override
    {
        beforeAccess();
        quint8 status = m_chip.Inp32(address);
        afterAccess();
        if (address != Base + 1)
            return status;
        if (!m_chip.cableConnected())
            cableSeen = true;
        if (!m_clockHigh || !m_pcSends || m_rises == 0 || m_rises % 9 != 0)
            return status;
        ++ackReads;
        const bool firstByte = m_rises == 9;
        const bool drop = (fault == Fault::MissingAck && ackReads == armAt) ||
                          (fault == Fault::SilentMemory && ackReads >= armAt);
        if (drop && (status & LptDataLowStatusBit)) {
            status &= quint8(~LptDataLowStatusBit);
            ++acksDropped;
            if (firstByte && !(m_byte & 1))
                ++polledAcksDropped;
        }
        // After a read control byte the memory sends.
        if (firstByte && (m_byte & 1))
            m_pcSends = false;
        return status;
    }

    void Out32(quint16 address, quint8 value) override
    {
        if (address == Base)
            follow(value);
        beforeAccess();
        m_chip.Out32(address, value);
        afterAccess();
    }

    PortAccess claim(quint16 base) override
    {
        const PortAccess a = m_chip.claim(base);
        claimed = a.ok();
        return a;
    }
    void release() override
    {
        claimed = false;
        m_chip.release();
    }
    PortAccess portFault() const override { return m_chip.portFault(); }
    QList<quint16> otherBases() override { return m_chip.otherBases(); }

private:
    bool stretches() const { return fault == Fault::LongCycle || fault == Fault::LongInside; }
    // A page is committed at the stop, which the model may see only at a later access
    // (once the released line has risen): the cycle is set before every access.
    void beforeAccess()
    {
        if (stretches())
            m_chip.setWriteCycleUs(m_chip.pagesWritten() == armAt - 1 ? longCycleUs
                                                                      : normalCycleUs);
    }
    // The long cycle is reached once the link addresses the part again after it began.
    void afterAccess()
    {
        if (!stretches())
            return;
        if (m_startsAtLong < 0 && m_chip.pagesWritten() >= armAt)
            m_startsAtLong = m_chip.startConditions();
        if (m_startsAtLong >= 0 && m_chip.startConditions() > m_startsAtLong)
            longCycleReached = true;
    }

    // The PC's side only: a start is its data line falling under a released clock; every
    // clock rise after it is a bit, every ninth an acknowledge.
    void follow(quint8 value)
    {
        const bool clockHigh = !(value & LptClockBit);
        const bool dataHigh = !(value & LptDataBit);
        if (clockHigh && m_clockHigh && dataHigh != m_dataHigh) {
            m_pcSends = !dataHigh; // a start; a stop ends the transaction
            m_rises = 0;
            m_byte = 0;
        } else if (clockHigh && !m_clockHigh) {
            ++m_rises;
            if (m_rises % 9 == 1)
                m_byte = 0;
            if (m_rises % 9 != 0)
                m_byte = quint8((m_byte << 1) | (dataHigh ? 1 : 0));
        }
        m_clockHigh = clockHigh;
        m_dataHigh = dataHigh;
    }

    Eeprom24C02& m_chip;
    bool m_clockHigh = true;
    bool m_dataHigh = true;
    bool m_pcSends = false;
    int m_rises = 0;
    quint8 m_byte = 0;
    int m_startsAtLong = -1;
};

struct Fixture {
    Fixture() : chip(clock, Base), port(chip) {}

    SimClock clock;
    Eeprom24C02 chip;
    FaultingPort port;
    ScriptedMessages messages;
    OperationState operation;
    NullProgress progress;
    LptLink link{port, clock};
    LptPagerLink lpt{link};
    Programmer programmer{PortType::LPT, nullptr, &lpt, operation};

    // One command as the window and the command line run it, lines released at the end;
    // its messages are shown.
    bool run(TransferKind kind, PagerState& state)
    {
        const TransferOutcome outcome = runTransfer(programmer, kind, state, progress);
        programmer.releaseLinesIfLpt();
        showOutcome(messages, outcome);
        return outcome.ok;
    }
};

// The time-outs a transfer may use: the board search's four 50 ms waits, every addressing
// polled to its deadline plus the attempt under way, and every byte at its bit delays
// (30 per byte at most, each at most 60 us on the simulated clock).
quint32 limitMsOf(TransferKind k)
{
    constexpr double delayMs = 0.060;
    constexpr double attemptMs = 29 * delayMs;
    constexpr double byteMs = 30 * delayMs;
    const double probeMs = 4 * 50 + 20 * delayMs;
    const double write = probeMs + Pages * (LptLink::AckPollMs + 2 * attemptMs) +
                         (PagerImage::Size + Pages + 2) * byteMs;
    const double read =
        Pages * (LptLink::AckPollMs + 2 * attemptMs) + (PagerImage::Size + 2 * Pages + 2) * byteMs;
    const double verify = LptLink::AckPollMs + 2 * attemptMs + (PagerImage::Size + 4) * byteMs;
    double ms = 0;
    switch (k) {
    case TransferKind::Read:
        ms = read;
        break;
    case TransferKind::Write:
        ms = write;
        break;
    case TransferKind::Verify:
        ms = verify;
        break;
    case TransferKind::Mixed:
        ms = write + verify;
        break;
    }
    return quint32(ms) + 5;
}

struct CleanCounts {
    int registerWrites = 0;
    int ackReads = 0;
};

} // namespace

Figures LptSection::run(std::mt19937& rng, int transfers, bool verbose)
{
    // What each kind of transfer does when nothing goes wrong: the range faults are armed in.
    CleanCounts clean[4];
    for (int k = 0; k < 4; ++k) {
        Fixture f;
        PagerState state;
        state.image = randomImage(rng);
        f.chip.setContents(state.image);
        const bool ok = f.run(TransferKind(k), state);
        clean[k] = {f.chip.registerWrites(), f.port.ackReads};
        if (!ok) {
            std::printf("lpt clean %s failed: %s\n", kindName(TransferKind(k)),
                        qPrintable(f.messages.texts().join(" | ")));
            Figures broken;
            broken.transfers = broken.violations = 1;
            return broken;
        }
    }

    Figures fig;
    for (int t = 0; t < transfers; ++t) {
        const auto kind = TransferKind(rng() % 4);
        Fixture f;
        FaultingPort& port = f.port;
        port.fault = Fault(rng() % int(Fault::Count));
        const CleanCounts& c = clean[int(kind)];
        switch (port.fault) {
        case Fault::MissingAck:
        case Fault::SilentMemory:
            port.armAt = 1 + int(rng() % (c.ackReads + 1)); // one past the end: never hit
            break;
        case Fault::LongCycle:
            port.armAt = 1 + int(rng() % Pages);
            port.longCycleUs = BeyondMinUs + int(rng() % (BeyondMaxUs - BeyondMinUs + 1));
            break;
        case Fault::LongInside:
            port.armAt = 1 + int(rng() % Pages);
            port.longCycleUs = NormalCycleUs + int(rng() % (InsideMaxUs - NormalCycleUs + 1));
            break;
        case Fault::SlowPart:
            port.normalCycleUs = 10'000;
            f.chip.setWriteCycleUs(10'000);
            break;
        case Fault::CablePulled:
            port.armAt = 1 + int(rng() % (c.registerWrites + c.registerWrites / 20 + 1));
            f.chip.pullCableAfterWrites(port.armAt);
            break;
        default:
            break;
        }

        PagerState state;
        state.image = randomImage(rng);
        const PagerImage boardStart = randomImage(rng);
        f.chip.setContents(boardStart);
        // A verify on its own compares with what the pager holds, so only a fault fails it.
        if (kind == TransferKind::Verify)
            state.image = boardStart;

        Outcome o;
        o.kind = kind;
        o.imageBefore = state.image;
        o.boardBefore = boardStart;
        o.written = state.image;
        const QString readErr = "Read error!", writeErr = "Write error!",
                      noBoard = "The Board is not responding!";
        switch (kind) {
        case TransferKind::Read:
            o.successTexts = {"Read success!"};
            o.failureTexts = {readErr};
            break;
        case TransferKind::Write:
            o.failureTexts = {writeErr, noBoard};
            break;
        case TransferKind::Verify:
            o.successTexts = {"Verify Success!"};
            o.failureTexts = {readErr};
            break;
        case TransferKind::Mixed:
            o.successTexts = {"Verify Success!"};
            o.failureTexts = {readErr, writeErr, noBoard};
            break;
        }
        o.limitMs = limitMsOf(kind);

        const qint64 start = f.clock.peekNs();
        o.succeeded = f.run(kind, state);
        o.elapsedMs = quint32((f.clock.peekNs() - start) / 1'000'000);
        o.messages = f.messages.texts();
        o.imageAfter = state.image;
        o.boardAfter = f.chip.contents();
        o.linkLeftClosed = !port.claimed && f.chip.Inp32(Base) == 0xFC;

        bool reached = false;
        switch (port.fault) {
        case Fault::MissingAck:
            reached = port.acksDropped > 0;
            // A lost acknowledge of a write control byte is polled again like a busy part.
            o.faultHit = reached && port.polledAcksDropped == 0;
            break;
        case Fault::SilentMemory:
            o.faultHit = reached = port.acksDropped > 0;
            break;
        case Fault::LongCycle:
            o.faultHit = reached = port.longCycleReached;
            break;
        case Fault::LongInside:
            reached = port.longCycleReached;
            break;
        case Fault::SlowPart:
            reached = kind != TransferKind::Read && kind != TransferKind::Verify;
            break;
        case Fault::CablePulled:
            o.faultHit = reached = port.cableSeen;
            break;
        default:
            break;
        }

        QStringList bad = violations(o);
        if (!f.chip.breaches().isEmpty())
            bad << "start or stop inside a byte: " + f.chip.breaches().join("; ");

        ++fig.transfers;
        if (port.fault != Fault::None) {
            if (!reached)
                ++fig.faultsUnreached;
            else if (o.faultHit)
                ++fig.faultsInjected;
            else
                ++fig.faultsAbsorbed;
        }
        fig.violations += int(bad.size());
        if (verbose || !bad.isEmpty()) {
            const QString at =
                port.fault == Fault::None || port.fault == Fault::SlowPart
                    ? QString()
                    : QString(" at %1%2%3")
                          .arg(port.armAt)
                          .arg(port.longCycleUs ? QString(" (%1 us)").arg(port.longCycleUs)
                                                : QString())
                          .arg(reached ? "" : " (not reached)");
            std::printf(
                "lpt #%d %s, fault %s%s: %s [%s], %u ms%s%s\n", t, kindName(kind),
                faultName(port.fault), qPrintable(at), o.succeeded ? "ok" : "failed",
                qPrintable(o.messages.join(" | ")), o.elapsedMs,
                bad.isEmpty() ? "" : "\n  VIOLATION: ", qPrintable(bad.join("\n  VIOLATION: ")));
        }
    }
    return fig;
}

} // namespace rq517::soak
