// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/transfer_outcome.h"
#include "image/pager_image.h"
#include "image/pager_state.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

namespace rq517 {
class Programmer;
class ProgressSink;
} // namespace rq517

namespace rq517::soak {

// What a section reports: the soak fails on any violation.
struct Figures {
    int transfers = 0;
    int faultsInjected = 0;  // faults that reached a transfer
    int faultsUnreached = 0; // armed past the transfer's last request: must not matter
    int faultsAbsorbed = 0;  // reached, but of a kind the link must ride out (and succeed)
    int violations = 0;
    Figures& operator+=(const Figures& o)
    {
        transfers += o.transfers;
        faultsInjected += o.faultsInjected;
        faultsUnreached += o.faultsUnreached;
        faultsAbsorbed += o.faultsAbsorbed;
        violations += o.violations;
        return *this;
    }
};

// One kind of link or store run many times with faults at random points.
class Section {
public:
    virtual ~Section() = default;
    virtual const char* name() const = 0;
    virtual Figures run(std::mt19937& rng, int transfers, bool verbose) = 0;
};

enum class TransferKind { Read, Write, Verify, Mixed }; // Mixed: a write, then its verify
const char* kindName(TransferKind k);

// One finished transfer as the checks see it; a section fills it from its own fixture.
struct Outcome {
    TransferKind kind;
    bool faultHit = false;
    bool succeeded = false;
    QStringList messages;     // every message shown, in order
    QStringList failureTexts; // the messages the fault may end in
    QStringList successTexts; // what a clean transfer shows
    PagerImage imageBefore;   // the program's image before and after
    PagerImage imageAfter;
    PagerImage boardBefore; // the pager's memory before and after
    PagerImage boardAfter;
    PagerImage written; // the image a write sends
    quint32 elapsedMs = 0;
    quint32 limitMs = 0;        // the sum of the time-outs the transfer may use
    bool linkLeftClosed = true; // nothing left open after the transfer
};

// The rules every transfer must keep; each broken one is a line of text.
QStringList violations(const Outcome& o);

PagerImage randomImage(std::mt19937& rng);

// Runs one transfer of this kind as the window and the command line run it; the caller
// shows the outcome.
rq517::TransferOutcome runTransfer(Programmer& programmer, TransferKind kind, PagerState& state,
                                   ProgressSink& progress);

} // namespace rq517::soak
