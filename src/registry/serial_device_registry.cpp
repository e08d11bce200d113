// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/serial_device_registry.h"

#include "registry/registry_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace rq517 {

namespace {

const QString SerialCommKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// Matches only the HKLM root with the SERIALCOMM path, ignoring case and trailing backslashes; a
// leading backslash makes it fail.
bool isSerialCommKey(RegHandle root, const QString& subKey)
{
    QString sub = subKey;
    while (sub.endsWith(QLatin1Char('\\')))
        sub.chop(1);
    return root == clsRegistryAccess::HKEY_LOCAL_MACHINE &&
           sub.compare(SerialCommKey, Qt::CaseInsensitive) == 0;
}

bool isRoot(RegHandle h)
{
    return h >= 0x80000000u && h <= 0x80000006u;
}

// Value names are given a 255-character buffer, terminator included.
constexpr qsizetype MaxValueName = 254;

// Also without a change seen in /dev the devices are walked again after this long, for
// a port that changes without its node coming or going.
constexpr qint64 RewalkMs = 60'000;

} // namespace

QStringList SerialDeviceRegistry::systemDevices()
{
    // The system location of each port Qt reports, in Qt's order; duplicates and ordering are
    // dealt with by currentDevices.
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

QStringList SerialDeviceRegistry::currentDevices()
{
    QStringList paths;
    // Without system ports only the paths from the environment variable are listed, and neither
    // the change check nor the timer is touched.
    if (m_includeSystemPorts) {
        // Always ask, so that the change seen now is not reported again next time.
        const bool changed = m_changed ? m_changed() : m_devWatch.changed();
        // The timer is invalid before the first walk, which forces it; after that, with no change
        // seen, a walk 20 s old is reused and one 61 s old is repeated.
        if (changed || !m_sinceWalk.isValid() || m_sinceWalk.hasExpired(RewalkMs)) {
            m_systemDevices = m_walk ? m_walk() : systemDevices();
            m_sinceWalk.start();
        }
        paths = m_systemDevices;
    }
    const QString extra = qEnvironmentVariable("RQ517_EXTRA_PORTS");
    // Colon-separated, empty pieces skipped: "a::b" names two paths.
    for (const QString& p : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A board that was unplugged (its pseudo-terminal gone) drops out of the list.
        if (QFileInfo::exists(p))
            paths << p;
    }
    // Duplicates go before numbering, so a path listed both by Qt and the variable gets a single
    // entry.
    paths.removeDuplicates();
    m_numbers.assign(paths);
    // Ascending by the number known() gives each path once the current paths are assigned, which
    // is the listing order.
    std::sort(paths.begin(), paths.end(), [this](const QString& a, const QString& b) {
        return m_numbers.known(a) < m_numbers.known(b);
    });
    return paths;
}

std::vector<SerialDeviceRegistry::Entry> SerialDeviceRegistry::listEntries()
{
    std::vector<Entry> entries;
    for (const QString& p : currentDevices()) {
        // A path whose number is 3 gets "COM3".
        QByteArray com = "COM" + QByteArray::number(m_numbers.known(p));
        QByteArray name = QFile::encodeName(p);
        // A name over 254 bytes would make enumValue answer MoreData for the 255-character buffer;
        // a 300-byte path is listed as "COM3" instead.
        if (name.size() > MaxValueName)
            name = com;
        // The data carries its terminator: "COM3" plus NUL, 5 bytes, as a REG_SZ value is stored.
        entries.push_back({name, com + '\0'});
    }
    return entries;
}

long SerialDeviceRegistry::openKey(RegHandle root, const QString& subKey, RegHandle* key)
{
    if (!isRoot(root))
        return RegStatus::InvalidHandle;
    std::vector<Entry> entries;
    // Only the serial key builds entries (and may walk); an empty sub-key opens the root with no
    // values, any other sub-key is FileNotFound.
    const bool serial = isSerialCommKey(root, subKey);
    if (serial)
        entries = listEntries();
    else if (!subKey.isEmpty())
        return RegStatus::FileNotFound;
    const RegHandle h = m_next++;
    m_open.insert(h, std::move(entries));
    // A second open of the serial key replaces this, so reads then copy the newer key's devices.
    if (serial)
        m_listing = h;
    *key = h;
    return RegStatus::Success;
}

long SerialDeviceRegistry::openKeyRead(RegHandle root, const QString& subKey, RegHandle* key)
{
    // A value read inside a listing sees the listing's devices.
    if (m_listing != 0 && isSerialCommKey(root, subKey)) {
        // Copies the open listing's entries instead of calling listEntries, so each value read
        // during a listing costs no walk and sees exactly the devices being listed.
        const RegHandle h = m_next++;
        m_open.insert(h, m_open.value(m_listing));
        *key = h;
        return RegStatus::Success;
    }
    return openKey(root, subKey, key);
}

long SerialDeviceRegistry::enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                                     RegEnumEntry* entry)
{
    auto it = m_open.find(key);
    if (it == m_open.end())
        return RegStatus::InvalidHandle;
    if (index >= it->size())
        return RegStatus::NoMoreItems;
    const Entry& e = (*it)[index];
    // The name buffer must also hold the terminator: a 255-byte name with nameChars 255 is
    // MoreData.
    if (e.name.size() >= nameChars || e.data.size() > dataBytes)
        return RegStatus::MoreData;
    *entry = {e.name, RegType::Sz, e.data};
    return RegStatus::Success;
}

long SerialDeviceRegistry::queryValue(RegHandle key, const QString& name, int dataBytes,
                                      quint32* type, QByteArray* data)
{
    auto it = m_open.find(key);
    if (it == m_open.end())
        return RegStatus::InvalidHandle;
    for (const Entry& e : *it) {
        // Exact, case-sensitive match after the Latin-1 conversion, the same conversion the caller
        // applies to the names it got from enumValue.
        if (QString::fromLatin1(e.name) != name)
            continue;
        if (e.data.size() > dataBytes)
            return RegStatus::MoreData;
        *type = RegType::Sz;
        *data = e.data;
        return RegStatus::Success;
    }
    return RegStatus::FileNotFound;
}

long SerialDeviceRegistry::closeKey(RegHandle key)
{
    // Once the listing's key is closed, the next read of the serial key opens on its own and
    // builds fresh entries.
    if (key == m_listing)
        m_listing = 0;
    return m_open.remove(key) > 0 ? RegStatus::Success : RegStatus::InvalidHandle;
}

} // namespace rq517
