// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/port_diagnosis.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rq517 {

namespace {

OpenProblem problemOfErrno(int e)
{
    switch (e) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return OpenProblem::NoSuchDevice;
    case EACCES:
    case EPERM:
        return OpenProblem::PermissionDenied;
    case EBUSY:
        return OpenProblem::InUse;
    case ENOTTY:
        return OpenProblem::NotSerialPort;
    default:
        return OpenProblem::Other;
    }
}

OpenFailure failure(const QString& device, int e)
{
    OpenFailure f{problemOfErrno(e), device, {}};
    if (f.problem == OpenProblem::Other)
        f.detail = QString::fromLocal8Bit(std::strerror(e));
    return f;
}

} // namespace

OpenFailure diagnoseOpenFailure(const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return failure(device, errno);
    if (!S_ISCHR(st.st_mode))
        return {OpenProblem::NotSerialPort, device, {}};
    // Non-blocking and without becoming our controlling terminal: this open only asks
    // the system for its answer and is closed again at once.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(device, errno);
    const bool terminal = ::isatty(fd) == 1;
    const int terminalErrno = errno;
    // Nothing was written through this descriptor, so a failing close loses nothing.
    (void)::close(fd);
    if (!terminal)
        return terminalErrno == ENOTTY ? OpenFailure{OpenProblem::NotSerialPort, device, {}}
                                       : failure(device, terminalErrno);
    return {OpenProblem::None, device, {}};
}

} // namespace rq517
