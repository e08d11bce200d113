// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/qt_serial_ops.h"

#include "link_usb/port_diagnosis.h"
#include "link_usb/serial_lock.h"

#include <QFileInfo>
#include <QSerialPort>

namespace rq517 {

namespace {

// Why the serial layer refused the port's lock: a lock that is there is another program's;
// with none there, the lock could not be made, and a trial says why.
OpenFailure lockFailure(const QString& path, const QString& lock)
{
    if (lock.isEmpty())
        return {OpenProblem::Other, path,
                QStringLiteral("no lock folder (/var/lock, /run/lock, /tmp) may be written")};
    if (lookAtSerialLock(lock).owner == LockOwner::None) {
        const QString problem = serialLockWriteProblem(lock);
        if (!problem.isEmpty())
            return {OpenProblem::Other, path,
                    QStringLiteral("the lock file %1 cannot be written: %2").arg(lock, problem)};
    }
    return {OpenProblem::InUse, path, {}};
}

} // namespace

QtSerialOps::QtSerialOps(ComPortNumbers& numbers) : m_numbers(numbers) {}

QtSerialOps::~QtSerialOps()
{
    for (Open* o : std::as_const(m_open))
        delete o;
}

QtSerialOps::Open* QtSerialOps::find(int port)
{
    return m_open.value(port, nullptr);
}

QSerialPort* QtSerialOps::usable(int port)
{
    Open* o = find(port);
    if (!o || o->failed || !o->port->isOpen())
        return nullptr;
    return o->port.get();
}

int QtSerialOps::sio_open(int port)
{
    m_failures.remove(port);
    if (find(port)) {
        m_failures.insert(port, {OpenProblem::Other, m_numbers.devicePath(port),
                                 QStringLiteral("already open in this program")});
        return SioError::OpenFailed;
    }
    const QString path = m_numbers.devicePath(port);
    if (path.isEmpty()) {
        m_failures.insert(port, {OpenProblem::NoSuchDevice, QStringLiteral("COM%1").arg(port), {}});
        return SioError::BadPort;
    }

    const QString target = QFileInfo(path).canonicalFilePath();
    const QString device = target.isEmpty() ? path : target;
    const QString lock = serialLockPath(device);
    const LockOwner owner = lock.isEmpty() ? LockOwner::None : lookAtSerialLock(lock).owner;
    if (owner == LockOwner::Alive) {
        // The serial layer would take a lock that carries a live process's id but not its
        // own program line for a stale one; the program holding it keeps it.
        OpenFailure f = diagnoseOpenFailure(device);
        f.device = path;
        if (f.problem == OpenProblem::None)
            f.problem = OpenProblem::InUse;
        m_failures.insert(port, f);
        return SioError::OpenFailed;
    }
    // A killed program's lock would hold the port for half a minute more; its process is gone,
    // so the port is free now.
    if (owner == LockOwner::Gone)
        removeStaleSerialLock(lock);

    auto o = new Open;
    o->device = path;
    o->port = std::make_unique<QSerialPort>();
    o->port->setPortName(device);
    if (!o->port->open(QIODevice::ReadWrite)) {
        OpenFailure f = diagnoseOpenFailure(device);
        f.device = path;
        if (f.problem == OpenProblem::None) {
            // The device itself lets us in: what refused was the port's lock, held by
            // another program, or one that cannot be made, or something only the serial
            // layer can name.
            const auto e = o->port->error();
            if (e == QSerialPort::PermissionError)
                f = lockFailure(path, lock);
            else if (e == QSerialPort::DeviceNotFoundError)
                f.problem = OpenProblem::NoSuchDevice;
            else
                f = {OpenProblem::Other, path, o->port->errorString().toLower()};
        }
        m_failures.insert(port, f);
        delete o;
        return SioError::OpenFailed;
    }
    QObject::connect(o->port.get(), &QSerialPort::errorOccurred, o->port.get(),
                     [o](QSerialPort::SerialPortError e) {
                         // An unplugged device (or a hung-up pseudo-terminal) shows up as
                         // a resource, read or write error; none of them heals.
                         if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError ||
                             e == QSerialPort::WriteError)
                             o->failed = true;
                     });
    m_open.insert(port, o);
    return 0;
}

int QtSerialOps::sio_ioctl(int port, int baud, int mode)
{
    QSerialPort* p = usable(port);
    if (!p)
        return SioError::BadPort;
    if (baud != SioCode::Baud9600 || mode != SioCode::Mode8N1)
        return SioError::BadParameter;
    // Line settings only: a pseudo-terminal refuses the modem-line calls, and the board
    // uses no handshake lines, so none are touched.
    const bool ok = p->setBaudRate(QSerialPort::Baud9600) && p->setDataBits(QSerialPort::Data8) &&
                    p->setParity(QSerialPort::NoParity) && p->setStopBits(QSerialPort::OneStop) &&
                    p->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        m_failures.insert(port,
                          {OpenProblem::Other, find(port)->device,
                           QStringLiteral("cannot set 9600 8N1: ") + p->errorString().toLower()});
        return SioError::IoFailed;
    }
    return 0;
}

int QtSerialOps::sio_SetReadTimeouts(int port, int, int)
{
    // Reads never block here: callers wait for the queue before they read.
    return find(port) ? 0 : SioError::BadPort;
}

int QtSerialOps::sio_SetWriteTimeouts(int port, int totalMs)
{
    Open* o = find(port);
    if (!o)
        return SioError::BadPort;
    o->writeTimeoutMs = totalMs;
    return 0;
}

int QtSerialOps::sio_flush(int port, int func)
{
    QSerialPort* p = usable(port);
    if (!p)
        return SioError::BadPort;
    QSerialPort::Directions dirs;
    if (func == SioCode::FlushInput)
        dirs = QSerialPort::Input;
    else if (func == SioCode::FlushOutput)
        dirs = QSerialPort::Output;
    else
        dirs = QSerialPort::AllDirections;
    return p->clear(dirs) ? 0 : SioError::IoFailed;
}

int QtSerialOps::sio_write(int port, const char* buf, int len)
{
    QSerialPort* p = usable(port);
    if (!p)
        return SioError::BadPort;
    if (p->write(buf, len) != len)
        return SioError::IoFailed;
    // The whole frame goes to the device before we return; the device buffer takes it
    // at once, so this does not wait for the wire.
    const int timeout = find(port)->writeTimeoutMs;
    while (p->bytesToWrite() > 0) {
        if (!p->waitForBytesWritten(timeout) || find(port)->failed)
            return SioError::IoFailed;
    }
    return len;
}

int QtSerialOps::sio_iqueue(int port)
{
    QSerialPort* p = usable(port);
    if (!p)
        return SioError::IoFailed;
    return int(p->bytesAvailable());
}

int QtSerialOps::sio_read(int port, char* buf, int len)
{
    QSerialPort* p = usable(port);
    if (!p)
        return SioError::IoFailed;
    const qint64 n = p->read(buf, len);
    return n < 0 ? SioError::IoFailed : int(n);
}

int QtSerialOps::sio_getch(int port)
{
    QSerialPort* p = usable(port);
    if (!p)
        return SioError::IoFailed;
    char c = 0;
    if (p->bytesAvailable() < 1 || !p->getChar(&c))
        return SioError::NoData;
    return quint8(c);
}

int QtSerialOps::sio_lstatus(int port)
{
    return find(port) ? 0 : SioError::BadPort;
}

int QtSerialOps::sio_close(int port)
{
    Open* o = m_open.take(port);
    if (!o)
        return SioError::BadPort;
    o->port->close();
    delete o;
    return 0;
}

} // namespace rq517
