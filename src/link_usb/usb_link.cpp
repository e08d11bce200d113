// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/usb_link.h"

#include "link_usb/board_frames.h"

namespace rq517 {

namespace {
// How long one poll of a wait may sleep; data arriving wakes the real clock earlier.
constexpr int PollStepMs = 10;
constexpr int ProbeTimeoutMs = 500;
constexpr char IdentifierStart = 'Q';
} // namespace

UsbLink::UsbLink(SerialOps& sio, Clock& clock, clsRegistryAccess& registry, BoardStatusView& status)
    : m_sio(sio), m_clock(clock), m_registry(registry), m_status(status)
{
}

std::vector<SerialPortEntry> UsbLink::serialPortList()
{
    QStringList names;
    QVariantList values;
    std::vector<SerialPortEntry> list;
    if (m_registry.EnumValues(QString::fromLatin1(SerialCommPath), names, values, -1) <= 0)
        return list;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        const QString text = values[i].toString();
        bool ok = false;
        const int port = text.mid(3).toInt(&ok, 10);
        // Port numbers start at 1; -1 is taken for "no board".
        if (!ok || port < 1)
            continue;
        list.push_back({port, text, names[i]});
    }
    return list;
}

bool UsbLink::open_board_port(int port)
{
    if (m_sio.sio_open(port) != 0) {
        m_sio.sio_close(port);
        return false;
    }
    if (m_sio.sio_ioctl(port, SioCode::Baud9600, SioCode::Mode8N1) != 0) {
        m_sio.sio_close(port);
        return false;
    }
    m_sio.sio_SetReadTimeouts(port, 500, 0);
    m_sio.sio_SetWriteTimeouts(port, 500);
    return true;
}

UsbLink::Wait UsbLink::waitForReplyStart(int port, quint32 sentMs)
{
    for (;;) {
        for (;;) {
            const int c = m_sio.sio_getch(port);
            if (c == IdentifierStart)
                return Wait::Done;
            if (c == SioError::NoData)
                break;
            // A port that failed or hung up answers nothing more; waiting on it would
            // only spin on its error.
            if (c < 0)
                return Wait::LinkFailed;
            // A device that never stops talking still meets the deadline.
            if (m_clock.nowMs() - sentMs > quint32(ProbeTimeoutMs))
                return Wait::TimedOut;
        }
        if (m_clock.nowMs() - sentMs > quint32(ProbeTimeoutMs))
            return Wait::TimedOut;
        m_clock.idle(PollStepMs);
    }
}

UsbLink::Wait UsbLink::waitForProbeRest(int port, int need)
{
    const quint32 t = m_clock.nowMs();
    for (;;) {
        const int waiting = m_sio.sio_iqueue(port);
        if (waiting < 0)
            return Wait::LinkFailed;
        if (waiting >= need)
            return Wait::Done;
        if (m_clock.nowMs() - t > quint32(ProbeTimeoutMs))
            return Wait::TimedOut;
        m_clock.idle(PollStepMs);
    }
}

// Waits for the probe reply. A 'Q' in line noise (a banner, an adapter's power-on garbage)
// looks like the reply's start; when the bytes after it are not a reply, the hunt goes on
// from the next 'Q' among them, so noise never hides a board that answers in time.
bool UsbLink::probeReplyAfter(int port, quint32 sentMs)
{
    QByteArray reply;
    for (;;) {
        if (reply.isEmpty()) {
            if (waitForReplyStart(port, sentMs) != Wait::Done)
                return false;
            reply.append(IdentifierStart);
        }
        const int need = frames::ProbeReplyLength - int(reply.size());
        if (waitForProbeRest(port, need) != Wait::Done)
            return false;
        QByteArray rest(need, '\0');
        const int got = m_sio.sio_read(port, rest.data(), need);
        if (got < 0)
            return false;
        reply.append(rest.constData(), got);
        if (got < need) // the queue promised more than it gave: a short reply
            return frames::probeReplyAccepted(reply);
        if (frames::probeReplyAccepted(reply))
            return true;
        // Only a start seen within the reply-start time may be taken up again.
        if (m_clock.nowMs() - sentMs > quint32(ProbeTimeoutMs))
            return false;
        const qsizetype next = reply.indexOf(IdentifierStart, 1);
        reply = next < 0 ? QByteArray() : reply.mid(next);
    }
}

bool UsbLink::find_usb_board()
{
    if (ProbeVerbose)
        m_status.setPresenceTimerEnabled(false);
    processEvents();
    return findBoardOn(serialPortList());
}

bool UsbLink::findBoardOn(const std::vector<SerialPortEntry>& list)
{
    m_openFailures.clear();
    for (const SerialPortEntry& entry : list) {
        const int port = entry.port;
        processEvents();
        if (m_sio.sio_lstatus(port) >= 0)
            m_sio.sio_close(port);
        if (!open_board_port(port)) {
            OpenFailure why = m_sio.openFailure(port);
            if (why.problem != OpenProblem::None)
                m_openFailures.push_back(why);
            continue;
        }

        // Results of the flush, the send and the read are not examined: a step that
        // failed shows up as a missing or refused reply.
        m_sio.sio_flush(port, SioCode::FlushBoth);
        const QByteArray& probe = frames::ProbeFrame();
        m_sio.sio_write(port, probe.constData(), int(probe.size()));

        const bool accepted = probeReplyAfter(port, m_clock.nowMs());

        m_sio.sio_close(port);
        if (accepted) {
            BoardPort = port;
            PortCount = int(list.size());
            if (ProbeVerbose)
                m_status.setPresenceTimerEnabled(true);
            return true;
        }
    }

    if (ProbeVerbose)
        m_status.boardNotResponding();
    BoardPort = -1;
    if (ProbeVerbose)
        m_status.setPresenceTimerEnabled(true);
    return false;
}

void UsbLink::presenceTick()
{
    m_status.setPresenceTimerEnabled(false);
    const std::vector<SerialPortEntry> list = serialPortList();
    const int n = int(list.size());

    bool present = false;
    if (BoardPort < 0 && n > PortCount) {
        present = findBoardOn(list);
    } else {
        for (const SerialPortEntry& e : list)
            present = present || e.port == BoardPort;
    }

    if (!present)
        BoardPort = -1;
    m_status.setBoardConnected(present);
    PortCount = n;
    m_status.setPresenceTimerEnabled(true);
}

} // namespace rq517
