// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/board_model.h"
#include "link_usb/board_frames.h"

namespace rq517 {

using namespace frames;

BoardModel::BoardModel()
{
    // Memory that was never written reads back as 0xFF.
    m_memory.fill(0xFF);
}

// Bytes collect in m_in across calls, so a frame split over several calls is answered once its
// last byte arrives; once hung up, input is ignored and nothing comes back.
QByteArray BoardModel::receive(const QByteArray& bytes)
{
    QByteArray out;
    if (hungUp())
        return out;
    m_in.append(bytes);
    for (;;) {
        // Resynchronise on the identifier; keep a partial one that may still complete.
        const qsizetype at = m_in.indexOf(Identifier());
        if (at < 0) {
            // Up to nine trailing bytes stay because they may be the start of an identifier; 20
            // bytes of noise ending in "Quill" leave just the last nine.
            const qsizetype keep = qMin<qsizetype>(m_in.size(), IdentifierLength - 1);
            m_in = m_in.right(keep);
            break;
        }
        m_in.remove(0, at);
        // The count sits at offset 12, so 13 bytes must be there before the frame length is known.
        if (m_in.size() < IdentifierLength + 3)
            break;
        const int count = quint8(m_in[IdentifierLength + 2]);
        // Identifier, unit, command and count, then count bytes and two checksum bytes: a probe
        // with count 3 is 10 + 3 + 3 + 2 = 18 bytes.
        const int len = IdentifierLength + 3 + count + 2;
        if (m_in.size() < len)
            break;
        const QByteArray frame = m_in.left(len);
        if (!checksumRight(frame)) {
            // Not a frame after all: look for the next identifier behind this one.
            m_in.remove(0, 1);
            continue;
        }
        m_in.remove(0, len);
        ++m_requests;
        out.append(answer(frame));
    }
    // Replies are cut so the total sent stops exactly at m_hangupAfter: with 20 allowed, 10
    // already sent and 17 ready, 10 go out.
    if (m_hangupAfter >= 0 && m_sent + out.size() > m_hangupAfter)
        out.truncate(qMax(0, m_hangupAfter - m_sent));
    m_sent += int(out.size());
    return out;
}

QByteArray BoardModel::answer(const QByteArray& frame)
{
    const char unit = frame[IdentifierLength];
    const char cmd = frame[IdentifierLength + 1];
    const int count = quint8(frame[IdentifierLength + 2]);
    QByteArray reply = Identifier();

    if (unit == UnitBoard && cmd == CmdRead) {
        // A silent probe is still counted in m_requests.
        if (m_probeFault == BoardFault::Silent)
            return {};
        const bool foreign = m_probeFault == BoardFault::Foreign;
        // The checksum is added after the count byte, so a foreign reply still passes
        // checksumRight.
        reply.append(UnitBoard).append(CmdRead).append(char(foreign ? 0x03 : 0x02));
        reply.append(char(0x01)).append(char(0x00)); // board version
        appendChecksum(reply);
        return m_noise + applyFault(reply, m_probeFault);
    }
    if (unit != UnitMemory || m_memoryFault == BoardFault::Silent)
        return {};

    // High byte first; the modulo below wraps any access past byte 255 back to 0.
    const int address = (quint8(frame[13]) << 8) | quint8(frame[14]);
    if (cmd == CmdRead && count == 3) {
        const int n = quint8(frame[15]);
        reply.append(UnitMemory).append(CmdRead).append(char(n));
        for (int i = 0; i < n; ++i)
            reply.append(char(m_memory[size_t((address + i) % MemorySize)]));
        appendChecksum(reply);
        return m_noise + applyFault(reply, m_memoryFault);
    }
    if (cmd == CmdWrite && count >= 2) {
        // After the two address bytes come count - 2 data bytes; a faulty acknowledgement does not
        // undo the write.
        for (int i = 0; i < count - 2; ++i)
            m_memory[size_t((address + i) % MemorySize)] = quint8(frame[15 + i]);
        ++m_writes;
        m_lastWriteAddress = address;
        reply = WriteAck();
        if (m_memoryFault == BoardFault::BadAck)
            reply[13] = 0x15; // NAK
        // Faults touch only the reply; noise goes in front untouched.
        return m_noise + applyFault(reply, m_memoryFault);
    }
    // Any other unit, command or count gets no answer.
    return {};
}

QByteArray BoardModel::applyFault(QByteArray reply, BoardFault fault) const
{
    switch (fault) {
    case BoardFault::BadChecksum:
        // Adds one to the low checksum byte, wrapping 0xFF to 0x00.
        reply[reply.size() - 1] = char(quint8(reply[reply.size() - 1]) + 1);
        break;
    case BoardFault::ShortReply:
        // A 16-byte write acknowledgement arrives as 11 bytes.
        reply.chop(5);
        break;
    default:
        break;
    }
    return reply;
}

} // namespace rq517
