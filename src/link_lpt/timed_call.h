// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace rq517 {

// Runs a system call that may block for ever (a port claim another program holds) and
// interrupts it once timeoutMs have passed. Returns the call's own result, or -1 with
// errno ETIMEDOUT when the time ran out; errno is the call's when it failed by itself.
// The call is interrupted by a signal sent to this thread only, so it must be one that
// gives up with EINTR when interrupted.
int callWithTimeout(const std::function<int()>& call, int timeoutMs);

} // namespace rq517
