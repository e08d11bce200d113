// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rq517 {

// Which programmer board carries the transfers. The window programs fix it at start;
// the command line chooses it per command.
enum class PortType { USB, LPT };

inline QString portTypeText(PortType t) { return t == PortType::USB ? "USB" : "LPT"; }

} // namespace rq517
