// SPDX-License-Identifier: GPL-3.0-or-later
// Board discovery reading a probe reply out of the serial stream. Two kinds of input:
// line noise followed by a right reply (the board must be found), and arbitrary bytes as
// the whole answer (the board may be found only when a right reply is among them).
// Either way the port ends closed and the discovery within its two 500 ms waits.
#include "fuzz_check.h"

#include "common/board_status.h"
#include "common/message_service.h"
#include "common/sim_clock.h"
#include "link_usb/board_frames.h"
#include "link_usb/board_model.h"
#include "link_usb/sim_serial_ops.h"
#include "link_usb/usb_link.h"
#include "registry/memory_registry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

using namespace rq517;

namespace {

constexpr int Com = 3;
// Noise that still leaves the reply time to arrive within the 500 ms wait (about a
// millisecond a byte on the wire).
constexpr size_t MaxNoise = 200;

bool containsRightReply(const QByteArray& s)
{
    for (qsizetype i = 0; i + frames::ProbeReplyLength <= s.size(); ++i) {
        if (frames::probeReplyAccepted(s.mid(i, frames::ProbeReplyLength)))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool arbitrary = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    QByteArray stream(bytes.data(), qsizetype(bytes.size()));

    SimClock clock;
    MemoryRegistry registry;
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                       "\\Device\\Serial3", "COM3");
    clsRegistryAccess access(registry);
    SimSerialOps sio(clock);
    BoardModel board;
    sio.addBoard(Com, &board);
    NullBoardStatus status;
    UsbLink link(sio, clock, access, status);

    bool sent = false;
    if (arbitrary) {
        // The board stays silent; the bytes arrive as soon as the probe is out.
        board.setProbeFault(BoardFault::Silent);
        clock.addTickHook([&](quint32) {
            if (!sent && sio.isOpen(Com) && !sio.written(Com).empty()) {
                sio.inject(Com, stream);
                sent = true;
            }
        });
    } else {
        stream.truncate(MaxNoise);
        board.setNoise(stream);
    }

    const quint32 start = clock.nowMs();
    const bool found = link.find_usb_board();
    const quint32 took = clock.nowMs() - start;

    FUZZ_CHECK(found == (link.BoardPort == Com), "BoardPort follows the outcome");
    FUZZ_CHECK(!sio.isOpen(Com), "the probe closes the port");
    FUZZ_CHECK(took <= 2 * 500 + 50, "the probe ends within its waits");
    if (arbitrary)
        FUZZ_CHECK(!found || containsRightReply(stream), "only a right reply finds the board");
    else
        FUZZ_CHECK(found, "a right reply after noise finds the board");
    return 0;
}
