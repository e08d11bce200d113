// SPDX-License-Identifier: GPL-3.0-or-later
// Every reply check of the board frames against the frame layout written out here a
// second time, on arbitrary bytes; and replies the board model builds are accepted whole
// and refused after any one byte from the unit on is changed.
#include "fuzz_check.h"

#include "link_usb/board_frames.h"
#include "link_usb/board_model.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

using namespace rq517;

namespace {

const QByteArray Id("Quillanter");

bool sumRight(const QByteArray& x)
{
    const int len = int(x.size());
    if (len < 12)
        return false;
    unsigned sum = 0;
    for (int i = 10; i <= len - 3; ++i)
        sum += quint8(x[i]);
    return ((quint8(x[len - 2]) << 8) | quint8(x[len - 1])) == (sum & 0xFFFF);
}

bool probeOk(const QByteArray& x)
{
    return x.size() == 17 && x.startsWith(Id + QByteArray("\x35\x52\x02", 3)) && sumRight(x);
}

bool ackOk(const QByteArray& x)
{
    return x == Id + QByteArray("\x33\x53\x01\x06\x00\x8D", 6);
}

void checkAll(const QByteArray& x)
{
    FUZZ_CHECK(frames::checksumRight(x) == sumRight(x), "checksumRight");
    FUZZ_CHECK(frames::readReplyAccepted(x) == sumRight(x), "readReplyAccepted");
    FUZZ_CHECK(frames::probeReplyAccepted(x) == probeOk(x), "probeReplyAccepted");
    FUZZ_CHECK(frames::writeAckAccepted(x) == ackOk(x), "writeAckAccepted");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The raw input as a reply, and as one behind a right identifier, which the checks
    // otherwise rarely see.
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    checkAll(raw);
    checkAll(Id + raw);

    FuzzedDataProvider in(data, size);
    BoardModel board;
    for (auto& cell : board.memory())
        cell = in.ConsumeIntegral<quint8>();
    const int a = in.ConsumeIntegralInRange(0, PagerImage::Size - 1);
    const int n = in.ConsumeIntegralInRange(1, frames::MaxBlock);
    const bool write = in.ConsumeBool();
    const int pos = in.ConsumeIntegralInRange(10, 10 + frames::MaxBlock + 5);
    const quint8 delta = in.ConsumeIntegralInRange<quint8>(1, 255);

    QByteArray reply;
    if (write) {
        PagerImage image;
        for (int i = 0; i < PagerImage::Size; ++i)
            image[i] = quint8(board.memory()[size_t((i * 7) % PagerImage::Size)]);
        const int len = frames::blockLength(a, n, PagerImage::Size - 1);
        reply = board.receive(frames::writeRequest(image, a, len));
        FUZZ_CHECK(frames::writeAckAccepted(reply), "the board's acknowledgement accepted");
    } else {
        reply = board.receive(frames::readRequest(a, n));
        FUZZ_CHECK(reply.size() == n + 15, "read reply length");
        FUZZ_CHECK(frames::readReplyAccepted(reply), "the board's read reply accepted");
        for (int i = 0; i < n; ++i)
            FUZZ_CHECK(quint8(reply[13 + i]) == board.memory()[size_t((a + i) % 256)],
                       "read reply carries the memory");
    }
    checkAll(reply);

    // One byte changed from the unit on: a sum of bytes always notices.
    if (pos < reply.size()) {
        QByteArray bad = reply;
        bad[pos] = char(quint8(bad[pos]) + delta);
        FUZZ_CHECK(!frames::readReplyAccepted(bad), "a changed byte is refused");
        FUZZ_CHECK(!frames::writeAckAccepted(bad), "a changed acknowledgement is refused");
        checkAll(bad);
    }
    return 0;
}
