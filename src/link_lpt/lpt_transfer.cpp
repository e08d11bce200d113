// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/lpt_link.h"

namespace rq517 {

namespace {

constexpr int PageSize = 8;
constexpr quint8 NoAcknowledge = 255;

quint8 writeControlByte(int address)
{
    return quint8(0xA0 | ((address & 0x700) >> 7));
}

bool validRange(int first, int last)
{
    return first >= 0 && first <= last && last < PagerImage::Size;
}

} // namespace

bool LptLink::send_byte(quint8 value)
{
    for (int bit = 7; bit >= 0; --bit) {
        if (value & (1 << bit))
            data_high();
        else
            data_low();
        bit_delay();
        clock_high();
        bit_delay();
        clock_low();
        bit_delay();
    }
    data_high();
    bit_delay();
    clock_high();
    bit_delay();
    const quint8 status = m_io.Inp32(LptStatusPort);
    clock_low();
    bit_delay();
    return status & LptDataLowStatusBit;
}

quint8 LptLink::receive_byte(quint8 code)
{
    data_high();
    bit_delay();
    quint8 result = 0;
    for (int n = 0; n < 8; ++n) {
        result = quint8(result << 1);
        clock_high();
        bit_delay();
        if (!(m_io.Inp32(LptStatusPort) & LptDataLowStatusBit))
            result |= 0x01;
        clock_low();
        bit_delay();
    }
    if (code == 0)
        data_low();
    else
        data_high();
    bit_delay();
    clock_high();
    bit_delay();
    clock_low();
    bit_delay();
    return result;
}

// A part in its write cycle answers nothing; a count of tries is no measure of how long
// that lasts, so polling goes on for a time long enough for the slowest part.
bool LptLink::addressWithPolling(int address)
{
    const quint8 control = writeControlByte(address);
    const qint64 start = m_clock.nowNs();
    for (int attempt = 1;; ++attempt) {
        bus_start();
        if (send_byte(control))
            return true;
        const bool longEnough = m_clock.nowNs() - start >= qint64(AckPollMs) * 1'000'000;
        if (attempt >= AckPollMinAttempts && longEnough)
            return false;
    }
}

bool LptLink::boardShowsIdleBus()
{
    if (LptShadow & LptDataBit) {
        // Our own pull would hide the board: let go first.
        data_high();
        bit_delay();
    }
    if (!(m_io.Inp32(LptStatusPort) & LptDataLowStatusBit))
        return true;
    // A part may still be in the middle of a byte; only one that stays low is lost.
    freeBus();
    return !(m_io.Inp32(LptStatusPort) & LptDataLowStatusBit);
}

void LptLink::freeBus()
{
    data_high();
    clock_high();
    bit_delay();
    // Whatever bit the part was at, at most nine clocks take it through the rest of its
    // byte and an acknowledge clock, where our released line is a no-acknowledge that ends
    // a read; a part receiving lets go after its acknowledge.
    for (int n = 0; n < 9 && (m_io.Inp32(LptStatusPort) & LptDataLowStatusBit); ++n) {
        clock_low();
        bit_delay();
        clock_high();
        bit_delay();
    }
    data_low(); // start under the high clock: a page that was never stopped is dropped
    bit_delay();
    data_high(); // stop
    bit_delay();
}

bool LptLink::pagerStillAnswers(int address)
{
    // Polled like any addressing: after a write the last page's cycle runs, and one
    // acknowledge lost on the line must not fail a good transfer.
    const bool answered = addressWithPolling(address);
    // A write control byte with no data after it leaves the memory as it was. A board
    // lost meanwhile reads as acknowledges: the idle bus after the stop tells.
    bus_stop();
    return answered && !(m_io.Inp32(LptStatusPort) & LptDataLowStatusBit);
}

bool LptLink::claimForTransfer()
{
    return claimPort(LptDataPort);
}

void LptLink::fail(TransferOutcome& outcome, const QString& message)
{
    failWithCause(outcome, message, MsgIcon::None, m_io.portFault());
}

TransferOutcome LptLink::lpt_write_image(const PagerImage& image, int first, int last,
                                         ProgressSink& progress)
{
    TransferOutcome outcome = TransferOutcome::failure(TransferKind::Write);
    if (!validRange(first, last))
        return outcome;
    const TransferOutcome search = lpt_find_port();
    if (!search.ok) {
        outcome.messages = search.messages;
        return outcome;
    }
    progress.start(last - 8, first, BarColor::Highlight, QStringLiteral("Writing Now......."));
    m_clock.idle(0);
    if (!claimForTransfer()) {
        failWithCause(outcome, QStringLiteral("Write error!"), MsgIcon::None, m_lastAccess);
        return outcome;
    }

    for (int i = first; i <= last; ++i) {
        if (i % PageSize == 0 || i == first) {
            // Ends the previous page, whose write cycle the polling below then waits out.
            bus_stop();
            if (!boardShowsIdleBus()) {
                fail(outcome, QStringLiteral("Write error!"));
                return outcome;
            }
            const bool addressed = addressWithPolling(i);
            if (i % PageSize == 0)
                progress.setPosition(i);
            if (!addressed || !send_byte(quint8(i & 0xFF))) {
                fail(outcome, QStringLiteral("Write error!"));
                return outcome;
            }
        }
        if (!send_byte(image[i])) {
            fail(outcome, QStringLiteral("Write error!"));
            return outcome;
        }
    }
    // Starts the last page's write cycle. A board lost during the last page shows as a
    // held line; a pager taken out before this stop, as one that never answers again.
    bus_stop();
    if (!boardShowsIdleBus() || !pagerStillAnswers(last)) {
        fail(outcome, QStringLiteral("Write error!"));
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

TransferOutcome LptLink::lpt_read_image(PagerState& state, int first, int last,
                                        ProgressSink& progress)
{
    TransferOutcome outcome = TransferOutcome::failure(TransferKind::Read);
    if (!validRange(first, last))
        return outcome;
    progress.start(last - 8, first, BarColor::Purple, QStringLiteral("Reading Now......."));
    m_clock.idle(0);
    if (!claimForTransfer()) {
        failWithCause(outcome, QStringLiteral("Read error!"), MsgIcon::None, m_lastAccess);
        return outcome;
    }

    PagerImage buffer = state.image;
    for (int i = first; i <= last; ++i) {
        // Every block of 8 is its own random-address read; a range ending on a block's
        // first byte reopens a block for it too, as the memory stopped after the NACK.
        if (i % PageSize == 0 || i == first) {
            const int address = i;
            if (!boardShowsIdleBus() || !addressWithPolling(address) ||
                !send_byte(quint8(address & 0xFF))) {
                fail(outcome, QStringLiteral("Read error!"));
                return outcome;
            }
            bus_start();
            if (!send_byte(quint8(writeControlByte(address) + 1))) {
                fail(outcome, QStringLiteral("Read error!"));
                return outcome;
            }
        }
        const bool lastOfBlock = (i + 1) % PageSize == 0;
        if (i == last || lastOfBlock) {
            buffer[i] = receive_byte(NoAcknowledge);
            if (i != last)
                progress.setPosition(i);
        } else {
            buffer[i] = receive_byte(0);
        }
    }
    // After the last byte's NACK the memory lets the line go; a lost board does not, and
    // a pager taken out reads as 0xFF bytes, which only its missing acknowledge shows.
    if (!boardShowsIdleBus() || !pagerStillAnswers(last)) {
        fail(outcome, QStringLiteral("Read error!"));
        return outcome;
    }
    for (int i = first; i <= last; ++i)
        state.image[i] = buffer[i];
    outcome.ok = true;
    outcome.say(QStringLiteral("Read success!"));
    return outcome;
}

TransferOutcome LptLink::lpt_verify_image(const PagerImage& image, int first, int last,
                                          ProgressSink& progress)
{
    TransferOutcome outcome = TransferOutcome::failure(TransferKind::Verify);
    if (!validRange(first, last))
        return outcome;
    progress.start(last - 16, first, BarColor::Purple, QStringLiteral("Verifying Now....."));
    m_clock.idle(0);
    if (!claimForTransfer()) {
        failWithCause(outcome, QStringLiteral("Read error!"), MsgIcon::None, m_lastAccess);
        return outcome;
    }

    if (!boardShowsIdleBus() || !addressWithPolling(first) || !send_byte(quint8(first & 0xFF))) {
        fail(outcome, QStringLiteral("Read error!"));
        return outcome;
    }
    bus_start();
    if (!send_byte(quint8(writeControlByte(first) + 1))) {
        fail(outcome, QStringLiteral("Read error!"));
        return outcome;
    }

    // Every byte of the range is compared, the last ones included; only the final byte
    // goes unacknowledged, which ends the sequential read.
    QByteArray readBack(last + 1, '\0');
    for (int i = first; i < last; ++i) {
        readBack[i] = char(receive_byte(0));
        if (quint8(readBack[i]) != image[i]) {
            receive_byte(NoAcknowledge);
            // A board that is gone reads as zeros and a pager that is gone as 0xFF: that
            // is a lost board or pager, not a wrong one.
            const bool boardThere = boardShowsIdleBus() && pagerStillAnswers(last);
            fail(outcome,
                 boardThere ? QStringLiteral("Verify Error!") : QStringLiteral("Read error!"));
            outcome.mismatch = boardThere;
            return outcome;
        }
        if (i % PageSize == 0)
            progress.setPosition(i);
    }
    readBack[last] = char(receive_byte(NoAcknowledge));
    const bool lastMatches = quint8(readBack[last]) == image[last];
    // A lost board reads as zeros, which an image of zeros would match; a pager taken out
    // reads as 0xFF.
    if (!boardShowsIdleBus() || !pagerStillAnswers(last)) {
        fail(outcome, QStringLiteral("Read error!"));
    } else {
        outcome.readBack = readBack;
        if (!lastMatches) {
            fail(outcome, QStringLiteral("Verify Error!"));
            outcome.mismatch = true;
        } else {
            outcome.ok = true;
            outcome.say(QStringLiteral("Verify Success!"));
        }
    }
    return outcome;
}

} // namespace rq517
