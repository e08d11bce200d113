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
    const qint64 start = m_busClock->nowNs();
    for (int attempt = 1;; ++attempt) {
        bus_start();
        if (send_byte(control))
            return true;
        const bool longEnough = m_busClock->nowNs() - start >= qint64(AckPollMs) * 1'000'000;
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
    return !(m_io.Inp32(LptStatusPort) & LptDataLowStatusBit);
}

bool LptLink::claimForTransfer()
{
    m_lastAccess = m_io.claim(LptDataPort);
    return m_lastAccess.ok();
}

void LptLink::fail(const QString& message)
{
    m_operation.OperationFailed = true;
    failWithCause(message, MsgIcon::None, m_io.portFault());
}

void LptLink::lpt_write_image(const PagerImage& image, int first, int last, ProgressSink& progress)
{
    if (!validRange(first, last) || !lpt_find_port()) {
        m_operation.OperationFailed = true;
        return;
    }
    progress.start(last - 8, first, BarColor::Highlight, QStringLiteral("Writing Now......."));
    m_clock.idle(0);
    m_operation.OperationFailed = false;
    if (!claimForTransfer()) {
        m_operation.OperationFailed = true;
        failWithCause(QStringLiteral("Write error!"), MsgIcon::None, m_lastAccess);
        return;
    }

    for (int i = first; i <= last; ++i) {
        if (i % PageSize == 0 || i == first) {
            // Ends the previous page, whose write cycle the polling below then waits out.
            bus_stop();
            if (!boardShowsIdleBus()) {
                fail(QStringLiteral("Write error!"));
                return;
            }
            const bool addressed = addressWithPolling(i);
            if (i % PageSize == 0)
                progress.setPosition(i);
            if (!addressed || !send_byte(quint8(i & 0xFF))) {
                fail(QStringLiteral("Write error!"));
                return;
            }
        }
        if (!send_byte(image[i])) {
            fail(QStringLiteral("Write error!"));
            return;
        }
    }
    // Starts the last page's write cycle; the verify that follows polls for its end. A
    // board lost during the last page shows here.
    bus_stop();
    if (!boardShowsIdleBus())
        fail(QStringLiteral("Write error!"));
}

void LptLink::lpt_read_image(PagerState& state, int first, int last, ProgressSink& progress)
{
    m_operation.OperationFailed = false;
    if (!validRange(first, last)) {
        m_operation.OperationFailed = true;
        return;
    }
    progress.start(last - 8, first, BarColor::Purple, QStringLiteral("Reading Now......."));
    m_clock.idle(0);
    if (!claimForTransfer()) {
        m_operation.OperationFailed = true;
        failWithCause(QStringLiteral("Read error!"), MsgIcon::None, m_lastAccess);
        return;
    }

    PagerImage buffer = state.image;
    for (int i = first; i <= last; ++i) {
        // Every block of 8 is its own random-address read; a range ending on a block's
        // first byte reopens a block for it too, as the memory stopped after the NACK.
        if (i % PageSize == 0 || i == first) {
            const int address = i;
            if (!boardShowsIdleBus() || !addressWithPolling(address) ||
                !send_byte(quint8(address & 0xFF))) {
                fail(QStringLiteral("Read error!"));
                return;
            }
            bus_start();
            if (!send_byte(quint8(writeControlByte(address) + 1))) {
                fail(QStringLiteral("Read error!"));
                return;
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
    // After the last byte's NACK the memory lets the line go; a lost board does not.
    if (!boardShowsIdleBus()) {
        fail(QStringLiteral("Read error!"));
        return;
    }
    bus_stop();
    for (int i = first; i <= last; ++i)
        state.image[i] = buffer[i];
    m_messages.message(QStringLiteral("Read success!"));
}

void LptLink::lpt_verify_image(const PagerImage& image, int first, int last, ProgressSink& progress)
{
    if (!validRange(first, last)) {
        m_operation.OperationFailed = true;
        return;
    }
    progress.start(last - 16, first, BarColor::Purple, QStringLiteral("Verifying Now....."));
    m_clock.idle(0);
    m_operation.OperationFailed = false;
    if (!claimForTransfer()) {
        m_operation.OperationFailed = true;
        failWithCause(QStringLiteral("Read error!"), MsgIcon::None, m_lastAccess);
        return;
    }

    if (!boardShowsIdleBus() || !addressWithPolling(first) || !send_byte(quint8(first & 0xFF))) {
        fail(QStringLiteral("Read error!"));
        return;
    }
    bus_start();
    if (!send_byte(quint8(writeControlByte(first) + 1))) {
        fail(QStringLiteral("Read error!"));
        return;
    }

    // Every byte of the range is compared, the last ones included; only the final byte
    // goes unacknowledged, which ends the sequential read.
    for (int i = first; i < last; ++i) {
        if (receive_byte(0) != image[i]) {
            receive_byte(NoAcknowledge);
            // A board that is gone reads as zeros: that is a lost board, not a wrong pager.
            fail(boardShowsIdleBus() ? QStringLiteral("Verify Error!")
                                     : QStringLiteral("Read error!"));
            bus_stop();
            return;
        }
        if (i % PageSize == 0)
            progress.setPosition(i);
    }
    const bool lastMatches = receive_byte(NoAcknowledge) == image[last];
    // A lost board reads as zeros, which an image of zeros would match.
    if (!boardShowsIdleBus())
        fail(QStringLiteral("Read error!"));
    else if (!lastMatches)
        fail(QStringLiteral("Verify Error!"));
    else
        m_messages.message(QStringLiteral("Verify Success!"));
    bus_stop();
}

} // namespace rq517
