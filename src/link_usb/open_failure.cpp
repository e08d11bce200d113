// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/serial_ops.h"

namespace rq517 {

// No failure gives an empty string rather than a sentence.
QString openFailureText(const OpenFailure& failure)
{
    QString reason;
    switch (failure.problem) {
    case OpenProblem::None:
        return {};
    case OpenProblem::NoSuchDevice:
        reason = QStringLiteral("no such device");
        break;
    case OpenProblem::NotSerialPort:
        reason = QStringLiteral("not a serial port");
        break;
    case OpenProblem::PermissionDenied:
        reason = QStringLiteral("permission denied (add your user to the dialout group)");
        break;
    case OpenProblem::InUse:
        reason = QStringLiteral("in use by another program");
        break;
    case OpenProblem::Other:
        // Other carries the system's words in detail; with none, a generic reason stands in.
        reason = failure.detail.isEmpty() ? QStringLiteral("unknown error") : failure.detail;
        break;
    }
    // With InUse on /dev/ttyUSB0 this reads "cannot open /dev/ttyUSB0: in use by another program".
    return QStringLiteral("cannot open %1: %2").arg(failure.device, reason);
}

} // namespace rq517
