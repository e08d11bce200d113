#include "link_lpt/ppdev_port_io.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace rq517 {

namespace {

constexpr quint8 NothingThere = 0xFF;

int retryIoctl(int fd, unsigned long request, void* arg)
{
    int rc;
    do {
        rc = ::ioctl(fd, request, arg);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

} // namespace

PpdevPortIO::PpdevPortIO(QString procRoot, QString devRoot)
    : m_procRoot(std::move(procRoot)), m_devRoot(std::move(devRoot))
{
    for (size_t i = 0; i < m_ports.size(); ++i)
        m_ports[i].base = LptBases[i];
}

PpdevPortIO::~PpdevPortIO()
{
    for (Port& port : m_ports) {
        if (port.fd < 0)
            continue;
        retryIoctl(port.fd, PPRELEASE, nullptr);
        ::close(port.fd);
        port.fd = -1;
    }
}

QString PpdevPortIO::deviceFor(quint16 base) const
{
    static const QRegularExpression name(QStringLiteral("^parport(\\d+)$"));
    const QDir proc(m_procRoot);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (!name.match(entry).hasMatch())
            continue;
        QFile file(proc.filePath(entry + QStringLiteral("/base-addr")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "888\t0": the base, then the extended-register base.
        const QByteArray first = file.readAll().simplified().split(' ').value(0);
        bool ok = false;
        const uint value = first.toUInt(&ok);
        if (ok && value == base)
            return QDir(m_devRoot).filePath(entry);
    }
    return {};
}

void PpdevPortIO::openPort(Port& port)
{
    port.tried = true;
    const QString device = deviceFor(port.base);
    if (device.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (retryIoctl(fd, PPCLAIM, nullptr) < 0) {
        ::close(fd);
        return;
    }
    // The data lines must be driven by the PC; a port left in reverse mode would float them.
    int forward = 0;
    retryIoctl(fd, PPDATADIR, &forward);
    port.fd = fd;
}

int PpdevPortIO::descriptorFor(quint16 address, int& offset)
{
    for (Port& port : m_ports) {
        if (address != port.base && address != port.base + 1)
            continue;
        offset = address - port.base;
        if (!port.tried)
            openPort(port);
        return port.fd;
    }
    return -1;
}

quint8 PpdevPortIO::Inp32(quint16 address)
{
    int offset = 0;
    const int fd = descriptorFor(address, offset);
    if (fd < 0)
        return NothingThere;
    unsigned char value = NothingThere;
    const unsigned long request = offset == 0 ? PPRDATA : PPRSTATUS;
    if (retryIoctl(fd, request, &value) < 0)
        return NothingThere;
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
    retryIoctl(fd, PPWDATA, &byte);
}

int PpdevPortIO::openPortCount() const
{
    int count = 0;
    for (const Port& port : m_ports)
        count += port.fd >= 0 ? 1 : 0;
    return count;
}

} // namespace rq517
