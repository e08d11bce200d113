// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/port_io.h"

namespace rq517 {

// Builds the cause-and-remedy line from a fault; None, or any value the switch does not list,
// gives an empty string.
QString portFaultText(const PortAccess& access)
{
    // Fallback name used only by the InUse and ClaimFailed texts; the other cases word an empty
    // device themselves.
    const QString device =
        access.device.isEmpty() ? QStringLiteral("The parallel port") : access.device;
    // The system's reason wrapped for appending: reason "busy" gives " (busy)", while an empty
    // reason adds nothing.
    const QString why =
        access.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(access.reason);
    switch (access.fault) {
    case PortFault::None:
        return {};
    case PortFault::NoDevice:
        // An empty device leaves "No parallel port device:"; a named one follows after a space.
        return QStringLiteral("No parallel port device%1: load the parport_pc and ppdev modules "
                              "(modprobe parport_pc ppdev).")
            .arg(access.device.isEmpty() ? QString() : QStringLiteral(" ") + access.device);
    case PortFault::PermissionDenied:
        return QStringLiteral("Permission denied on %1: join group lp (usermod -aG lp USER) and "
                              "log in again.")
            .arg(access.device.isEmpty() ? QStringLiteral("the parallel port") : access.device);
    case PortFault::InUse:
        return QStringLiteral("%1 is in use by another program (a print job or another RQ517): "
                              "close it and try again.")
            .arg(device);
    case PortFault::ClaimFailed:
        return QStringLiteral("%1 could not be used%2.").arg(device, why);
    }
    return {};
}

} // namespace rq517
