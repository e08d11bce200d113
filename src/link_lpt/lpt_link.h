#pragma once

#include "common/clock.h"
#include "common/message_service.h"
#include "common/operation_state.h"
#include "common/progress.h"
#include "image/pager_image.h"
#include "image/pager_state.h"
#include "link_lpt/port_io.h"

namespace rq517 {

// The printer-port programmer board: line signalling on the port registers, the search
// for the board on the three classic bases, and reading, writing and verifying the
// pager's two-wire EEPROM. Everything runs on the calling (GUI) thread; bits move on a
// calibrated busy delay and only the probe's waits and the transfers' set-up let other
// events run. The four state members keep the names the rest of the program uses.
class LptLink {
public:
    LptLink(PortIO& io, Clock& clock, MessageService& messages, OperationState& operation);

    // I/O address of the data register in use (0x378, 0x278 or 0x3BC).
    quint16 LptDataPort = 0x378;
    // I/O address of the status register in use, LptDataPort + 1 once a search ends.
    quint16 LptStatusPort = 0x379;
    // Last value the line operations wrote to the data register; bits 2 to 7 stay 1.
    quint8 LptShadow = 0xFC;
    // Passes of the delay loop that make bit_delay last about 50 microseconds; >= 1.
    qint32 DelayLoops = 1;

    // Line operations: update LptShadow and write it whole to the data register.
    void clock_low();
    void clock_high();
    void data_low();
    void data_high();
    // Start (also the repeated start): writes 0xFC, 0xFE, 0xFF, each followed by bit_delay.
    void bus_start();
    // Stop, leaving the bus idle: writes 0xFF, 0xFE, 0xFC, each followed by bit_delay.
    void bus_stop();

    // Busy wait of DelayLoops + 1 passes; processes no events.
    void bit_delay();
    // Measures DelayLoops against the clock over 50 ms. The clock must advance when read.
    void calibrate_delay();
    // Waits at least n ms on the clock while processing events.
    void wait_ms(int n);

    // True when the board answers on the port at base: the released data line reads
    // high. Selects base as LptDataPort for its line operations; takes at least 200 ms.
    bool lpt_probe(quint16 base);
    // Searches 0x378, 0x278, 0x3BC and selects the first port that answers. When none
    // does, warns "The Board is not responding!", selects 0x378 and returns false.
    bool lpt_find_port();

    // Clocks value out MSB first, starting and ending with the clock low; true when the
    // receiver acknowledged.
    bool send_byte(quint8 value);
    // Clocks a byte in, then acknowledges it when code is 0 (more bytes follow) and
    // leaves the data line released otherwise (255: last byte).
    quint8 receive_byte(quint8 code);

    // The three transfers, for memory bytes first to last (0 <= first <= last <= 255;
    // the program always passes 0 and 255). They report through OperationFailed, the
    // progress sink and the message service, never by throwing.
    //
    // Searches for the board first (no board: its warning, failed, nothing sent), then
    // writes 8-byte pages with acknowledge polling; failure shows "Write error!".
    void lpt_write_image(const PagerImage& image, int first, int last, ProgressSink& progress);
    // Reads block by block into state.image, which changes only when the whole read
    // succeeded ("Read success!"); otherwise "Read error!". Read and verify use the port
    // selected last and fail with "Read error!" when that port shows no board.
    void lpt_read_image(PagerState& state, int first, int last, ProgressSink& progress);
    // Reads first to last back in one sequential read and compares every byte:
    // "Verify Success!" or "Verify Error!" ("Read error!" when the memory never answers).
    void lpt_verify_image(const PagerImage& image, int first, int last, ProgressSink& progress);

private:
    void writeData(quint8 value);
    // Start and control byte, repeated until acknowledged: ten attempts in all.
    bool addressWithPolling(int address);
    // With our side of the data line released, the board must show it high; a port
    // without a board shows it low and would acknowledge everything.
    bool boardShowsIdleBus();
    void fail(const QString& message);

    PortIO& m_io;
    Clock& m_clock;
    MessageService& m_messages;
    OperationState& m_operation;
};

} // namespace rq517
