// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rq517 {

// Tells whether entries of a folder (normally /dev) were added, removed or renamed since
// the last question, so that the costly walk over the serial devices can be skipped while
// nothing was plugged in or out. Where the system cannot watch the folder, every question
// answers "changed".
class DeviceChangeWatch {
public:
    explicit DeviceChangeWatch(const QString& folder = QStringLiteral("/dev"));
    ~DeviceChangeWatch();
    DeviceChangeWatch(const DeviceChangeWatch&) = delete;
    DeviceChangeWatch& operator=(const DeviceChangeWatch&) = delete;

    // True the first time, and whenever the folder changed since the last call.
    bool changed();
    bool watching() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_asked = false;
};

} // namespace rq517
