// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_image.h"

#include <QByteArray>

namespace rq517 {

// The frames exchanged with the USB programmer board: identifier "Quillanter", unit,
// command, count, parameters and a 16-bit checksum (high byte first) over everything
// from the unit on. Multi-byte numbers are high byte first.
namespace frames {

inline constexpr int IdentifierLength = 10;
inline constexpr char UnitMemory = 0x33; // '3': the pager's memory
inline constexpr char UnitBoard = 0x35;  // '5': the board itself
inline constexpr char CmdRead = 0x52;    // 'R'
inline constexpr char CmdWrite = 0x53;   // 'S'
inline constexpr int ProbeReplyLength = 17;
inline constexpr int WriteAckLength = 16;
inline constexpr int MaxBlock = 128;

const QByteArray& Identifier();
// "Quillanter", 0x35, 0x52, 0x03, 0, 0, 0, 0x00 0x8A.
const QByteArray& ProbeFrame();
// "Quillanter", 0x35, 0x52, 0x02: what a probe reply must begin with.
const QByteArray& ProbeReplyPrefix();
// "Quillanter", 0x33, 0x52, 0x03.
const QByteArray& ReadRequestHeader();
// "Quillanter", 0x33, 0x53.
const QByteArray& WriteRequestHeader();
// "Quillanter", 0x33, 0x53, 0x01, 0x06, 0x00 0x8D.
const QByteArray& WriteAck();

// The 16-bit sum of bytes from..to (inclusive).
quint16 checksum(const QByteArray& bytes, int from, int to);
// Appends the checksum of everything after the identifier.
void appendChecksum(QByteArray& frame);

// Read request for the block at address a of length n (1 to 128): 18 bytes.
QByteArray readRequest(int a, int n);
// Write request carrying image bytes a to a + n - 1: n + 17 bytes.
QByteArray writeRequest(const PagerImage& image, int a, int n);

// A reply of length L is intact when its last two bytes hold the sum of bytes 10 to
// L - 3.
bool checksumRight(const QByteArray& reply);
// A probe reply (17 bytes): intact and beginning with ProbeReplyPrefix.
bool probeReplyAccepted(const QByteArray& reply);
// A read reply (n + 15 bytes): intact, whatever its first 13 bytes hold.
bool readReplyAccepted(const QByteArray& reply);
// A write acknowledgement (16 bytes): exactly WriteAck.
bool writeAckAccepted(const QByteArray& reply);

// Length of the block starting at a, with block size b and last address last.
inline int blockLength(int a, int b, int last)
{
    return a + b - 1 <= last ? b : last - a + 1;
}

} // namespace frames
} // namespace rq517
