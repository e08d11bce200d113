// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <array>

namespace rq517 {

// How a board model misbehaves.
enum class BoardFault {
    None,
    Silent,      // answers nothing
    BadChecksum, // last checksum byte off by one
    BadAck,      // write acknowledgement with a wrong acknowledge byte
    ShortReply,  // the last five bytes of each reply never come
    Foreign,     // probe answered with count 0x03 (a right checksum all the same)
};

// The USB programmer board as bytes in, bytes out: it takes request frames, keeps a
// 256-byte memory and produces the replies, with the faults asked for. It knows no
// time; whoever carries its bytes decides the pace.
class BoardModel {
public:
    static constexpr int MemorySize = 256;

    BoardModel();

    std::array<quint8, MemorySize>& memory() { return m_memory; }
    const std::array<quint8, MemorySize>& memory() const { return m_memory; }

    // Faults of the probe exchange and of the memory exchanges.
    void setProbeFault(BoardFault f) { m_probeFault = f; }
    void setMemoryFault(BoardFault f) { m_memoryFault = f; }
    // Bytes sent in front of every reply.
    void setNoise(const QByteArray& noise) { m_noise = noise; }
    // After this many reply bytes the board is unplugged (-1: never).
    void setHangupAfter(int bytes) { m_hangupAfter = bytes; }

    // Takes received bytes; returns the reply bytes they complete (often none).
    // Bytes that do not start a frame are dropped, as are frames with a wrong checksum.
    QByteArray receive(const QByteArray& bytes);

    // Reply bytes out so far, and whether the board is gone after hangupAfter of them.
    int bytesSent() const { return m_sent; }
    bool hungUp() const { return m_hangupAfter >= 0 && m_sent >= m_hangupAfter; }
    int writesDone() const { return m_writes; }
    // The first address of the last write the board took (-1 before any).
    int lastWriteAddress() const { return m_lastWriteAddress; }
    int requestsSeen() const { return m_requests; }

private:
    QByteArray answer(const QByteArray& frame);
    QByteArray applyFault(QByteArray reply, BoardFault fault) const;

    std::array<quint8, MemorySize> m_memory;
    QByteArray m_in;
    QByteArray m_noise;
    BoardFault m_probeFault = BoardFault::None;
    BoardFault m_memoryFault = BoardFault::None;
    int m_hangupAfter = -1;
    int m_sent = 0;
    int m_writes = 0;
    int m_lastWriteAddress = -1;
    int m_requests = 0;
};

} // namespace rq517
