// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace rq517 {

enum class TransferKind { Search, Read, Write, Verify };

// What one transfer, or the search for the board, came to. The links only return it; the
// window and the command line show its messages, in order, each in a box with an OK button.
struct TransferOutcome {
    struct Line {
        QString text;
        MsgIcon icon = MsgIcon::None;
        bool operator==(const Line&) const = default;
    };

    TransferKind kind = TransferKind::Read;
    bool ok = false;
    std::vector<Line> messages;
    // A verify that read the pager and found it different; false when it matched and when it
    // could not read the pager (then nothing was compared).
    bool mismatch = false;
    // A verify: the pager's bytes (index = address, 0 before the range) when the whole range
    // was read; empty otherwise.
    QByteArray readBack;

    static TransferOutcome success(TransferKind kind) { return {kind, true, {}, false, {}}; }
    static TransferOutcome failure(TransferKind kind) { return {kind, false, {}, false, {}}; }

    void say(const QString& text, MsgIcon icon = MsgIcon::None)
    {
        messages.push_back({text, icon});
    }
    QStringList texts() const;
    // A successful verify: the pager holds the image.
    bool verified() const { return kind == TransferKind::Verify && ok; }
};

// Shows the outcome's messages, in order.
void showOutcome(MessageService& service, const TransferOutcome& outcome);

} // namespace rq517
