// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/ppdev_port_io.h"

#include "link_lpt/timed_call.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/major.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace rq517 {

namespace {

// Every read that cannot reach a register gives this value: no port claimed, an address outside
// the claimed port, or a failed read.
constexpr quint8 NothingThere = 0xFF;

// Repeats the request while a signal interrupts it, so an interruption is never reported as a
// fault. On failure, errno is left from the last attempt for the caller to read.
int retryIoctl(int fd, unsigned long request, void* arg)
{
    int rc;
    do {
        rc = ::ioctl(fd, request, arg);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString hexBase(quint16 base)
{
    return QStringLiteral("0x") + QString::number(base, 16).toUpper();
}

} // namespace

// Any errno not listed here becomes ClaimFailed.
PortFault PpdevPortIO::faultOfOpenError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return PortFault::PermissionDenied;
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return PortFault::NoDevice;
    case EBUSY:
        return PortFault::InUse;
    default:
        return PortFault::ClaimFailed;
    }
}

PortFault PpdevPortIO::faultOfClaimError(int error)
{
    switch (error) {
    // ETIMEDOUT is what callWithTimeout sets once PortClaimTimeoutMs has run out, so a claim that
    // waited too long is reported as InUse.
    case ETIMEDOUT: // the holder kept it past our time-out
    case EBUSY:
        return PortFault::InUse;
    case ENXIO: // the port went away between open and claim
    case ENODEV:
        return PortFault::NoDevice;
    default:
        return PortFault::ClaimFailed;
    }
}

PpdevPortIO::PpdevPortIO(QString procRoot, QString devRoot)
    : m_procRoot(std::move(procRoot)), m_devRoot(std::move(devRoot))
{
}

PpdevPortIO::~PpdevPortIO()
{
    release();
}

// Directories not named parportN are skipped. So is any port whose base-addr cannot be read or
// whose first field is not a number in 1..0xFFFF. The result is sorted by N, so deviceFor picks
// the lowest-numbered port when two name the same base. For example, the text "888\t0" is
// simplified to "888 0", and its first field gives base 888 (0x378).
QList<PpdevPortIO::ProcPort> PpdevPortIO::procPorts() const
{
    static const QRegularExpression name(QStringLiteral("^parport(\\d+)$"));
    QList<ProcPort> ports;
    const QDir proc(m_procRoot);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto match = name.match(entry);
        if (!match.hasMatch())
            continue;
        QFile file(proc.filePath(entry + QStringLiteral("/base-addr")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "888\t0": the base, then the extended-register base.
        const QByteArray first = file.readAll().simplified().split(' ').value(0);
        bool ok = false;
        const uint value = first.toUInt(&ok);
        if (!ok || value == 0 || value > 0xFFFF)
            continue;
        ports.push_back({entry, match.captured(1).toInt(), quint16(value)});
    }
    std::sort(ports.begin(), ports.end(),
              [](const ProcPort& a, const ProcPort& b) { return a.number < b.number; });
    return ports;
}

// The proc tree is scanned again on every call, so ports that appear or vanish are seen. For
// example, base 0x378 listed under parport0 gives <devRoot>/parport0.
QString PpdevPortIO::deviceFor(quint16 base) const
{
    for (const ProcPort& port : procPorts())
        if (port.base == base)
            return QDir(m_devRoot).filePath(port.name);
    return {};
}

std::optional<quint16> PpdevPortIO::baseOfDevice(const QString& path) const
{
    // The path itself, not a node of the same name elsewhere: a link such as
    // /dev/printers/0 stands for the node it points to.
    const auto resolved = [](const QString& p) {
        const QFileInfo info(p);
        const QString real = info.canonicalFilePath();
        // A path that does not exist has no canonical form, so its cleaned absolute path is
        // compared instead.
        return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
    };
    const QString wanted = resolved(path);
    // A parallel-port node made elsewhere is the port its device numbers name.
    struct stat st {};
    // stat follows links, so a link to a parallel-port node is also matched by its device numbers.
    const bool parportNode = ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
                             S_ISCHR(st.st_mode) && major(st.st_rdev) == PP_MAJOR;
    for (const ProcPort& port : procPorts()) {
        if (resolved(QDir(m_devRoot).filePath(port.name)) == wanted)
            return port.base;
        // The minor number of a ppdev node is matched against N of parportN.
        if (parportNode && int(minor(st.st_rdev)) == port.number)
            return port.base;
    }
    return std::nullopt;
}

// Only one named node is kept, and a later call replaces it. claim uses it only for this exact
// base.
void PpdevPortIO::setNamedDevice(quint16 base, const QString& path)
{
    m_namedBase = base;
    m_namedDevice = path;
}

// Lists bases the system reports that are not in LptBases, in parport-number order.
QList<quint16> PpdevPortIO::otherBases()
{
    QList<quint16> bases;
    for (const ProcPort& port : procPorts())
        if (std::find(std::begin(LptBases), std::end(LptBases), port.base) == std::end(LptBases))
            bases.push_back(port.base);
    return bases;
}

PortAccess PpdevPortIO::claim(quint16 base)
{
    // Claiming the base already held returns success without reopening. Any other base releases
    // the held port first, so at most one port is ever open.
    if (m_fd >= 0 && m_base == base)
        return {};
    release();

    PortAccess access;
    const QString device =
        !m_namedDevice.isEmpty() && base == m_namedBase ? m_namedDevice : deviceFor(base);
    if (device.isEmpty()) {
        access.fault = PortFault::NoDevice;
        // With no node to name, the base is named instead, for example "0x3BC", so a message still
        // says which port failed.
        access.device = QStringLiteral("for base ") + hexBase(base);
        return access;
    }
    access.device = device;
    // O_CLOEXEC keeps the descriptor out of any child process.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, before systemText or close can change it.
        const int error = errno;
        access.reason = systemText(error);
        access.fault = faultOfOpenError(error);
        return access;
    }
    // PPCLAIM sleeps until the holder lets go, for ever if it never does.
    const int rc = callWithTimeout([fd] { return ::ioctl(fd, PPCLAIM); }, PortClaimTimeoutMs);
    if (rc < 0) {
        const int error = errno;
        ::close(fd);
        access.reason = systemText(error);
        access.fault = faultOfClaimError(error);
        return access;
    }
    // The data lines must be driven by the PC; a port left in reverse mode would float them.
    int forward = 0;
    if (retryIoctl(fd, PPDATADIR, &forward) < 0) {
        const int error = errno;
        // The claim succeeded, so it is handed back before the descriptor is closed.
        retryIoctl(fd, PPRELEASE, nullptr);
        ::close(fd);
        access.reason = systemText(error);
        access.fault = PortFault::ClaimFailed;
        return access;
    }
    // State is stored only after every step has succeeded, so a failed claim leaves the object
    // unclaimed. The old fault is cleared so that a new claim does not report a past loss.
    m_fd = fd;
    m_base = base;
    m_device = device;
    m_fault = {};
    return {};
}

// Does nothing when no port is held, so the destructor and claim can call it at any time.
void PpdevPortIO::release()
{
    if (m_fd < 0)
        return;
    // Closing lets the port go even when the release itself is refused; a refusal is kept
    // for whoever asks what went wrong.
    int error = 0;
    if (retryIoctl(m_fd, PPRELEASE, nullptr) < 0)
        error = errno;
    if (::close(m_fd) < 0 && error == 0)
        error = errno;
    if (error != 0) {
        m_fault.fault = PortFault::ClaimFailed;
        m_fault.device = m_device;
        m_fault.reason = QStringLiteral("letting the port go: ") + systemText(error);
    }
    // The object always ends up unclaimed, whether or not the release or close failed.
    m_fd = -1;
    m_base = 0;
}

// Records why the port was lost, then releases it, so every later read gives 0xFF until the next
// claim.
void PpdevPortIO::lose(const char* what, int error)
{
    m_fault.fault = PortFault::ClaimFailed;
    m_fault.device = m_device;
    m_fault.reason = QString::fromLatin1(what) + QStringLiteral(": ") + systemText(error);
    // A port that refuses its registers is gone for this command; it reads as empty.
    release();
}

int PpdevPortIO::descriptorFor(quint16 address, int& offset) const
{
    // Only base and base + 1 are served. For example, with base 0x378, address 0x379 gives offset
    // 1 and 0x37A gives -1.
    if (m_fd < 0 || (address != m_base && address != m_base + 1))
        return -1;
    offset = address - m_base;
    return m_fd;
}

quint8 PpdevPortIO::Inp32(quint16 address)
{
    int offset = 0;
    const int fd = descriptorFor(address, offset);
    if (fd < 0)
        return NothingThere;
    unsigned char value = NothingThere;
    if (retryIoctl(fd, offset == 0 ? PPRDATA : PPRSTATUS, &value) < 0) {
        lose(offset == 0 ? "reading the data register" : "reading the status register", errno);
        return NothingThere;
    }
    return value;
}

void PpdevPortIO::Out32(quint16 address, quint8 value)
{
    int offset = 0;
    const int fd = descriptorFor(address, offset);
    // The status register is read-only.
    if (fd < 0 || offset != 0)
        return;
    unsigned char byte = value;
    if (retryIoctl(fd, PPWDATA, &byte) < 0)
        lose("writing the data register", errno);
}

} // namespace rq517
