// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rq517 {

// Where udev puts the stable names of serial devices: one symbolic link per device,
// named after its maker, model and serial number, that survives replugging.
inline constexpr const char* SerialByIdDir = "/dev/serial/by-id";

// The link in byIdDir that points at device (itself a path or a link), empty when none
// does.
QString byIdName(const QString& device,
                 const QString& byIdDir = QString::fromLatin1(SerialByIdDir));

} // namespace rq517
