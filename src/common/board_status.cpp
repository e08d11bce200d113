// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/board_status.h"

namespace rq517 {

// One Warning box with only an OK button; whatever the service answers goes unused.
void warnBoardNotResponding(MessageService& messages)
{
    messages.message(QStringLiteral("The Programmed Board is not responding!"), MsgIcon::Warning,
                     MsgButtons::Ok);
}

} // namespace rq517
