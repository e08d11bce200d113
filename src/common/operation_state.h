// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace rq517 {

// Which command the progress window runs when it is shown; set by the commands.
struct OperationState {
    int OperationKind = 0; // 0 read, 1 write, 2 verify
};

} // namespace rq517
