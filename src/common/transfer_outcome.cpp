// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/transfer_outcome.h"

namespace rq517 {

// Only the texts, in message order; icons are dropped, and an outcome without messages gives an
// empty list.
QStringList TransferOutcome::texts() const
{
    QStringList out;
    for (const Line& line : messages)
        out << line.text;
    return out;
}

void showOutcome(MessageService& service, const TransferOutcome& outcome)
{
    // One box per line.
    for (const TransferOutcome::Line& line : outcome.messages)
        service.message(line.text, line.icon, MsgButtons::Ok);
}

} // namespace rq517
