// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/board_frames.h"

namespace rq517::frames {

namespace {

// Puts the identifier in front of the given bytes. len is passed explicitly because the tails
// contain zero bytes.
QByteArray withHead(const char* tail, int len)
{
    QByteArray f = Identifier();
    f.append(tail, len);
    return f;
}

QByteArray withChecksum(QByteArray f)
{
    appendChecksum(f);
    return f;
}

} // namespace

const QByteArray& Identifier()
{
    static const QByteArray id("Quillanter", IdentifierLength);
    return id;
}

const QByteArray& ProbeFrame()
{
    static const QByteArray f = withChecksum(withHead("\x35\x52\x03\x00\x00\x00", 6));
    return f;
}

const QByteArray& ProbeReplyPrefix()
{
    static const QByteArray f = withHead("\x35\x52\x02", 3);
    return f;
}

const QByteArray& ReadRequestHeader()
{
    static const QByteArray f = withHead("\x33\x52\x03", 3);
    return f;
}

const QByteArray& WriteRequestHeader()
{
    static const QByteArray f = withHead("\x33\x53", 2);
    return f;
}

const QByteArray& WriteAck()
{
    static const QByteArray f = withChecksum(withHead("\x33\x53\x01\x06", 4));
    return f;
}

// Sums bytes from `from` to `to`, both included, and stops at the end of the array. The sum is
// kept to 16 bits.
quint16 checksum(const QByteArray& bytes, int from, int to)
{
    quint32 sum = 0;
    for (int i = from; i <= to && i < bytes.size(); ++i)
        sum += quint8(bytes[i]);
    return quint16(sum & 0xFFFF);
}

void appendChecksum(QByteArray& frame)
{
    // The sum covers every byte after the identifier and goes in high byte first. For example,
    // readRequest(0x10, 8) sums 0x33+0x52+0x03+0x00+0x10+0x08 = 0xA0, and so appends 0x00 0xA0.
    const quint16 sum = checksum(frame, IdentifierLength, int(frame.size()) - 1);
    frame.append(char(sum >> 8));
    frame.append(char(sum & 0xFF));
}

QByteArray readRequest(int a, int n)
{
    QByteArray f = ReadRequestHeader();
    f.append(char((a >> 8) & 0xFF));
    f.append(char(a & 0xFF));
    f.append(char(n & 0xFF));
    appendChecksum(f);
    return f;
}

QByteArray writeRequest(const PagerImage& image, int a, int n)
{
    QByteArray f = WriteRequestHeader();
    // The count is the number of bytes that follow before the checksum: two address bytes plus n
    // data bytes, kept to 8 bits.
    f.append(char((n + 2) & 0xFF));
    f.append(char((a >> 8) & 0xFF));
    f.append(char(a & 0xFF));
    // a + n must lie within the image's data.
    f.append(reinterpret_cast<const char*>(image.data()) + a, n);
    appendChecksum(f);
    return f;
}

bool checksumRight(const QByteArray& reply)
{
    const int len = int(reply.size());
    // A reply too short to hold the identifier and two checksum bytes is refused.
    if (len < IdentifierLength + 2)
        return false;
    // The last two bytes are the checksum, so the sum stops three from the end.
    const quint16 sum = checksum(reply, IdentifierLength, len - 3);
    return quint8(reply[len - 2]) == (sum >> 8) && quint8(reply[len - 1]) == (sum & 0xFF);
}

bool probeReplyAccepted(const QByteArray& reply)
{
    return reply.size() == ProbeReplyLength && checksumRight(reply) &&
           reply.startsWith(ProbeReplyPrefix());
}

bool readReplyAccepted(const QByteArray& reply)
{
    return checksumRight(reply);
}

bool writeAckAccepted(const QByteArray& reply)
{
    // The write acknowledge must match the fixed frame byte for byte.
    return reply == WriteAck();
}

} // namespace rq517::frames
