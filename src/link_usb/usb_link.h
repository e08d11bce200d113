// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/board_status.h"
#include "common/clock.h"
#include "common/progress.h"
#include "common/transfer_outcome.h"
#include "image/pager_state.h"
#include "link_usb/serial_ops.h"
#include "registry/registry_access.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace rq517 {

// One entry of the serial-port listing.
struct SerialPortEntry {
    int port;           // COM number (3 for COM3)
    QString valueText;  // "COM3"
    QString devicePath; // the registry value's name
};

// The USB programmer board: discovery on the listed serial ports, the presence tick and
// the Read, Write and Verify transfers of the pager memory. Everything runs on the GUI
// thread; every wait polls the clock and lets the event loop run (Clock::idle), so the
// presence tick may run inside a transfer. The transfers return their outcome for the
// caller to show; the status line, the Pager menu and the start-up check's warning go
// through the board status view.
class UsbLink {
public:
    static constexpr const char* SerialCommPath = "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM";

    UsbLink(SerialOps& sio, Clock& clock, clsRegistryAccess& registry, BoardStatusView& status);

    // COM number of the board, -1 while none is known.
    int BoardPort = -1;
    // Serial ports listed at the last check.
    int PortCount = 0;
    // Set by the start-up check around its call: the discovery then pauses the presence
    // timer and reports a missing board to the status view.
    bool ProbeVerbose = false;

    // The serial ports the registry lists, in its order; entries whose value text gives
    // no port number are left out.
    std::vector<SerialPortEntry> serialPortList();

    // Probes every listed port; true when a board answered (BoardPort then holds it).
    bool find_usb_board();
    // Opens and sets up one port (9,600 bit/s 8N1, 500 ms time-outs).
    bool open_board_port(int port);
    // The work of one presence timer tick: status line, Pager menu, silent rediscovery.
    // It lists the ports once; a rediscovery probes that same list.
    void presenceTick();

    // Ports the last discovery could not open, with the system's reason, in list order.
    const std::vector<OpenFailure>& openFailures() const { return m_openFailures; }
    // Why the last transfer lost the link: the port's open failure when it could not be
    // opened (gone since the probe), otherwise problem Other with an empty device when it
    // failed during the transfer; problem None when the link held.
    const OpenFailure& lastLinkFault() const { return m_linkFault; }

    // Reads bytes first to last into ReadBuffer in blocks of blockSize; a failure carries
    // its message. The bar of the running Read or Verify follows the blocks.
    TransferOutcome usb_read_range(int first, int last, int blockSize);
    // The Read command: on success the bytes read replace the image's range and the outcome
    // says "Read success!"; on failure the image is left exactly as it was.
    TransferOutcome usb_read_image(PagerState& state, int first, int last, ProgressSink& progress);
    // Writes bytes first to last of image; no message on success.
    TransferOutcome usb_write_image(const PagerImage& image, int first, int last, int blockSize,
                                    ProgressSink& progress);
    // Reads the range back and compares it with image: "Verify Success!" or "Verify Error!",
    // with the bytes read back either way. The window reloads its controls (init_ctl) after
    // a success, before the message.
    TransferOutcome usb_verify_image(const PagerImage& image, int first, int last,
                                     ProgressSink& progress);

    // Bytes of the last read range (index = address); entries before `first` are 0.
    const QByteArray& ReadBuffer() const { return m_readBuffer; }

private:
    enum class Wait { Done, TimedOut, LinkFailed };

    bool findBoardOn(const std::vector<SerialPortEntry>& list);
    // Takes every waiting byte on each pass until the reply's first byte: noise before
    // the reply costs no time, however much of it there is.
    Wait waitForReplyStart(int port, quint32 sentMs);
    Wait waitForProbeRest(int port, int need);
    bool probeReplyAfter(int port, quint32 sentMs);

    // Polls the input queue until `need` bytes wait or more than timeoutMs pass.
    Wait waitForQueue(int need, int timeoutMs);
    // Waits ms while the events run; a port that fails meanwhile (a hang-up) ends the
    // wait at once instead of waking the loop over and over with its error.
    Wait pauseOnPort(int ms);
    // Opens BoardPort when it is not open yet, then empties both buffers.
    bool opening();
    void closeIfOpen();
    // Closes, relists the ports, forgets the board and shows the disconnect state; the
    // failure carries the message.
    TransferOutcome linkFailure(TransferKind kind, const QString& message);
    TransferOutcome failTransfer(TransferKind kind, const QString& message);
    void processEvents() { m_clock.idle(0); }

    SerialOps& m_sio;
    Clock& m_clock;
    clsRegistryAccess& m_registry;
    BoardStatusView& m_status;
    QByteArray m_readBuffer;
    std::vector<OpenFailure> m_openFailures;
    OpenFailure m_linkFault;
    NullProgress m_noProgress;
    // The progress window of the running Read or Verify; usb_read_range moves its bar.
    ProgressSink* m_progress = &m_noProgress;
    // The port a transfer opened; a tick inside the transfer may forget BoardPort, and
    // the port must still be closed.
    int m_transferPort = -1;
};

} // namespace rq517
