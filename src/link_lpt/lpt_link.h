// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "common/progress.h"
#include "common/transfer_outcome.h"
#include "image/pager_image.h"
#include "image/pager_state.h"
#include "link_lpt/port_io.h"

#include <memory>
#include <optional>

namespace rq517 {

// The printer-port programmer board: line signalling on the port registers, the search
// for the board on the three classic bases (then any other parallel port the system has),
// and reading, writing and verifying the pager's two-wire EEPROM. Everything runs on the
// calling (GUI) thread; bits move on a busy wait of the clock and only the probe's
// waits and the transfers' set-up let other events run. The port is claimed by the
// search for each probe and by a transfer for the rest of its command, and let go by
// releasePort(). The four state members keep the names the rest of the program uses.
class LptLink {
public:
    // Shortest bit delay and how long a page's write cycle is polled for at least.
    static constexpr qint64 BitDelayNs = 50'000;
    static constexpr int AckPollMs = 20;
    static constexpr int AckPollMinAttempts = 10;

    // The clock times the bits (nanoseconds) and the waits (milliseconds).
    LptLink(PortIO& io, Clock& clock);

    // I/O address of the data register in use (0x378, 0x278 or 0x3BC).
    quint16 LptDataPort = 0x378;
    // I/O address of the status register in use, LptDataPort + 1 once a search ends.
    quint16 LptStatusPort = 0x379;
    // Last value the line operations wrote to the data register; bits 2 to 7 stay 1.
    quint8 LptShadow = 0xFC;

    // Line operations: update LptShadow and write it whole to the data register.
    void clock_low();
    void clock_high();
    void data_low();
    void data_high();
    // Start (also the repeated start): writes 0xFC, 0xFE, 0xFF, each followed by bit_delay.
    void bus_start();
    // Stop, leaving the bus idle: writes 0xFF, 0xFE, 0xFC, each followed by bit_delay.
    void bus_stop();

    // Busy wait of at least BitDelayNs on the clock; processes no events. It measures time
    // rather than counting passes, so nothing is calibrated at start-up.
    void bit_delay();
    // Waits at least n ms on the clock while processing events.
    void wait_ms(int n);

    // True when the board answers on the port at base: the released data line reads
    // high. Selects base as LptDataPort for its line operations; takes at least 200 ms.
    // Claims the port for the probe and lets it go after; a port that cannot be claimed
    // answers false and lastPortAccess() says why.
    bool lpt_probe(quint16 base);
    // Searches 0x378, 0x278, 0x3BC, then the system's other parallel ports, and selects
    // the first port that answers. When none does, selects 0x378 and fails with the warning
    // "The Board is not responding!" (followed by the cause when no port could be claimed,
    // or one was held by another program). With a named port it probes that port alone
    // and keeps it selected either way.
    TransferOutcome lpt_find_port();
    // The port the user named: every search (the write's included) probes it alone, so
    // a board on another port is never the one programmed. None: the search above.
    void setNamedPort(std::optional<quint16> base);
    std::optional<quint16> namedPort() const { return m_namedPort; }

    // Ends a command: lets the port go for other programs.
    void releasePort();
    // The outcome of the last claim.
    const PortAccess& lastPortAccess() const { return m_lastAccess; }

    // Clocks value out MSB first, starting and ending with the clock low; true when the
    // receiver acknowledged.
    bool send_byte(quint8 value);
    // Releases the data line for one bit delay (a slowly rising line must be high before
    // the clock rises, or the memory sees a stop), clocks a byte in, then acknowledges it
    // when code is 0 (more bytes follow) and leaves the data line released otherwise.
    quint8 receive_byte(quint8 code);

    // The three transfers, for memory bytes first to last (0 <= first <= last <= 255;
    // the program always passes 0 and 255). They report through the progress sink and
    // their outcome, never by throwing.
    //
    // A board that is lost shows as a data line held low with ours released (nothing on
    // the port reads so), which would pass for acknowledges and zero bits: every block and
    // page is opened, and every transfer closed, only on an idle bus.
    //
    // Searches for the board first (no board: its warning, failed, nothing sent), then
    // writes 8-byte pages, polling each page's write cycle for at least AckPollMs;
    // failure shows "Write error!".
    TransferOutcome lpt_write_image(const PagerImage& image, int first, int last,
                                    ProgressSink& progress);
    // Reads block by block into state.image, which changes only when the whole read
    // succeeded ("Read success!"); otherwise "Read error!". Read and verify use the port
    // selected last and fail with "Read error!" when that port shows no board or cannot be
    // claimed (then with the cause after it).
    TransferOutcome lpt_read_image(PagerState& state, int first, int last, ProgressSink& progress);
    // Reads first to last back in one sequential read and compares every byte:
    // "Verify Success!" or "Verify Error!" ("Read error!" when the memory never answers).
    // The read stops at the first difference, so a failed verify has no read-back.
    TransferOutcome lpt_verify_image(const PagerImage& image, int first, int last,
                                     ProgressSink& progress);

private:
    void writeData(quint8 value);
    // Start and control byte, repeated until acknowledged, for at least ten attempts and
    // AckPollMs.
    bool addressWithPolling(int address);
    // With our side of the data line released, the board must show it high; a port
    // without a board shows it low and would acknowledge everything.
    bool boardShowsIdleBus();
    // Takes the port at base and puts our register value back on it: another program
    // may have left any value there since we last had it. False with the cause kept.
    bool claimPort(quint16 base);
    // Takes the port at LptDataPort for the command; false with the cause kept otherwise.
    bool claimForTransfer();
    // Gets a part left in the middle of a byte (a command killed mid-transfer) to let go
    // of the data line: nine clocks with the line released, then a start, which drops an
    // unfinished page, and a stop. Leaves the bus idle.
    void freeBus();
    // Ends a transfer: the last byte is followed by a control byte the part must
    // acknowledge (polled as long as a write cycle may last), then a stop, so a pager
    // taken out of the board before the end fails the transfer.
    bool pagerStillAnswers(int address);
    // Fails outcome with the message and the cause of a port fault seen meanwhile.
    void fail(TransferOutcome& outcome, const QString& message);
    // The message, then the cause of the port fault when there is one.
    static void failWithCause(TransferOutcome& outcome, const QString& message, MsgIcon icon,
                              const PortAccess& cause);

    PortIO& m_io;
    Clock& m_clock;
    PortAccess m_lastAccess;
    std::optional<quint16> m_namedPort;
};

} // namespace rq517
