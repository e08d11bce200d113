// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_usb/serial_ops.h"

namespace rq517 {

// Finds out from the system why a serial device could not be opened: whether it exists,
// is a terminal, may be opened by this user, or is held exclusively by another program.
// Called only after an open failed; a device that opens here all the same is reported as
// problem None, and the caller keeps its own reason.
OpenFailure diagnoseOpenFailure(const QString& device);

} // namespace rq517
