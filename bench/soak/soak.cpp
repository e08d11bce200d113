// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak.h"

#include "common/progress.h"
#include "operations/programmer.h"

namespace rq517::soak {

const char* kindName(TransferKind k)
{
    switch (k) {
    case TransferKind::Read:
        return "read";
    case TransferKind::Write:
        return "write";
    case TransferKind::Verify:
        return "verify";
    case TransferKind::Mixed:
        return "write+verify";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

QStringList violations(const Outcome& o)
{
    QStringList v;
    // Success and a hit fault must be opposites: a hit fault must fail the transfer, and a
    // transfer with no hit fault must succeed, so equal flags break one of the two.
    if (o.succeeded == o.faultHit)
        v << (o.succeeded ? "succeeded although a fault hit" : "failed without a fault");
    if (o.succeeded) {
        // A success must show exactly the success texts, in order. A section that leaves
        // successTexts empty, as the USB section does for a plain write, therefore demands that a
        // successful transfer shows no message at all.
        if (o.messages != o.successTexts)
            v << "success showed [" + o.messages.join(" | ") + "]";
    } else if (o.messages.isEmpty() || !o.failureTexts.contains(o.messages.last())) {
        // A failure must end in one of the allowed texts; an empty message list also counts as a
        // violation here.
        v << "failure ended in [" + o.messages.join(" | ") + "], expected one of [" +
                 o.failureTexts.join(" | ") + "]";
    }
    // The program's image changes only by a whole successful read, and then to the pager's.
    const bool readDone = o.kind == TransferKind::Read && o.succeeded;
    // After a successful read the program's image must equal the pager's memory afterwards; in
    // every other case it must equal the image before the transfer.
    if (readDone ? o.imageAfter != o.boardAfter : o.imageAfter != o.imageBefore)
        v << "image changed outside a whole successful read";
    // A read or verify never writes the pager; a successful write leaves it holding the image.
    if ((o.kind == TransferKind::Read || o.kind == TransferKind::Verify) &&
        o.boardAfter != o.boardBefore)
        v << "pager memory changed by a read";
    if ((o.kind == TransferKind::Write || o.kind == TransferKind::Mixed) && o.succeeded &&
        o.boardAfter != o.written)
        v << "pager memory differs after a successful write";
    if (o.elapsedMs > o.limitMs)
        v << QString("took %1 ms, time-outs allow %2 ms").arg(o.elapsedMs).arg(o.limitMs);
    if (!o.linkLeftClosed)
        v << "port left open";
    return v;
}

PagerImage randomImage(std::mt19937& rng)
{
    PagerImage img;
    // Each byte takes the low 8 bits of one generator draw, so an image consumes PagerImage::Size
    // draws and the fixed seed makes it repeatable.
    for (int i = 0; i < PagerImage::Size; ++i)
        img[i] = quint8(rng() & 0xFF);
    return img;
}

TransferOutcome runTransfer(Programmer& programmer, TransferKind kind, PagerState& state,
                            ProgressSink& progress)
{
    switch (kind) {
    case TransferKind::Read:
        // Only a read receives the whole state and so can change state.image; the other kinds
        // receive the image alone.
        return programmer.read_image(state, progress);
    case TransferKind::Write:
        return programmer.write_image(state.image, progress);
    case TransferKind::Verify:
        return programmer.verify_image(state.image, progress);
    case TransferKind::Mixed:
        break;
    }
    // Mixed breaks out of the switch to reach writeThenVerify; placing the call after the switch
    // also gives every path a return.
    return programmer.writeThenVerify(state.image, progress);
}

} // namespace rq517::soak
