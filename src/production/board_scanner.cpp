// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/board_scanner.h"

#include "common/board_status.h"
#include "common/clock.h"
#include "link_usb/port_names.h"
#include "link_usb/qt_serial_ops.h"
#include "link_usb/usb_link.h"
#include "registry/memory_registry.h"
#include "registry/registry_access.h"
#include "registry/serial_device_registry.h"

#include <QThread>

namespace rq517 {

BoardScanner::BoardScanner(PortList list, Probe probe, QObject* parent)
    : QObject(parent), m_list(std::move(list)), m_probe(std::move(probe))
{
    // The lambda holds both shared pointers because the registry keeps a reference to numbers;
    // capturing only the registry would leave that reference dangling.
    if (!m_list) {
        // One listing kept for the scanner's life: it walks the system's devices only when
        // /dev has changed.
        auto numbers = std::make_shared<ComPortNumbers>();
        auto registry = std::make_shared<SerialDeviceRegistry>(*numbers);
        m_list = [numbers, registry] { return registry->currentDevices(); };
    }
    if (!m_probe)
        m_probe = &BoardScanner::probeDevice;
    // Each tick calls scan(); while a scan is still under way it returns false, so ticks never
    // stack scans.
    connect(&m_timer, &QTimer::timeout, this, [this] { scan(); });
}

BoardScanner::~BoardScanner()
{
    // The timer stops first so that no new scan starts, then the outer scan thread, whose lambda
    // uses this object, is waited for.
    m_timer.stop();
    if (m_thread)
        m_thread->wait();
}

void BoardScanner::setOwned(const QStringList& devices)
{
    // The mutex is needed because probe threads call owned() while the scanner's thread may
    // replace the set.
    const std::lock_guard lock(m_ownedMutex);
    m_owned = QSet<QString>(devices.begin(), devices.end());
}

void BoardScanner::setOwnerCheck(std::function<bool(const QString&)> owned)
{
    m_ownerCheck = std::move(owned);
}

bool BoardScanner::owned(const QString& device) const
{
    const std::lock_guard lock(m_ownedMutex);
    return m_owned.contains(device);
}

bool BoardScanner::scan()
{
    // m_scanning stays true until onScanDone clears it, so a second scan is refused rather than
    // overlapping.
    if (m_scanning)
        return false;
    m_scanning = true;
    // The previous scan thread has already posted its result, so it is joined and dropped before a
    // new one is made.
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    const QStringList listed = m_list();
    QStringList candidates;
    for (const QString& d : listed) {
        if (m_found.contains(d) || owned(d) || (m_ownerCheck && m_ownerCheck(d)))
            continue;
        candidates << d;
    }
    // listed and candidates are copied into the scan thread; the probe threads take answered and
    // candidates by reference, which holds because this thread waits for every probe before
    // leaving.
    m_thread.reset(QThread::create([this, listed, candidates] {
        // Each port at once, on a thread of its own with its own port and clock.
        std::vector<char> answered(size_t(candidates.size()), 0);
        std::vector<std::unique_ptr<QThread>> probes;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            probes.emplace_back(QThread::create([this, &answered, &candidates, i] {
                // A lane may have taken the port since the scan began.
                if (!owned(candidates[i]))
                    answered[size_t(i)] = m_probe(candidates[i]) ? 1 : 0;
            }));
            probes.back()->start();
        }
        for (auto& t : probes)
            t->wait();
        QStringList found;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (answered[size_t(i)])
                found << candidates[i];
        }
        // The queued call runs onScanDone on the scanner's own thread, where m_found and the
        // signals are handled.
        QMetaObject::invokeMethod(
            this, [this, listed, found] { onScanDone(listed, found); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

void BoardScanner::onScanDone(const QStringList& listed, const QStringList& found)
{
    const QSet<QString> now(listed.begin(), listed.end());
    // Every device of the previous listing that is missing now is dropped from m_found and
    // reported gone, board or not.
    for (const QString& d : std::as_const(m_listed)) {
        if (now.contains(d))
            continue;
        m_found.remove(d);
        emit portGone(d);
    }
    m_listed = listed;
    for (const QString& d : found) {
        // Taken by a lane while the probe ran, or gone meanwhile: not a new board.
        if (m_found.contains(d) || owned(d) || (m_ownerCheck && m_ownerCheck(d)))
            continue;
        m_found.insert(d);
        emit boardFound(boardFor(d));
    }
    m_scanning = false;
    emit scanFinished();
}

void BoardScanner::start(int intervalMs)
{
    // The first scan runs at once instead of after the first interval.
    m_timer.start(intervalMs);
    scan();
}

void BoardScanner::stop()
{
    m_timer.stop();
}

QStringList BoardScanner::boards() const
{
    QStringList all;
    for (const QString& d : m_listed) {
        if (m_found.contains(d))
            all << d;
    }
    return all;
}

void BoardScanner::forget(const QString& device)
{
    // Only the found mark is dropped; the next scan probes the device again unless it is owned.
    m_found.remove(device);
}

LaneBoard BoardScanner::boardFor(const QString& device)
{
    LaneBoard b;
    b.type = PortType::USB;
    b.device = device;
    const QString byId = byIdName(device);
    b.name = byId.isEmpty() ? device : byId;
    return b;
}

QStringList BoardScanner::systemPorts()
{
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers);
    return registry.currentDevices();
}

bool BoardScanner::probeDevice(const QString& device)
{
    // A link that knows this one port: its discovery can reach no other.
    ComPortNumbers numbers;
    MemoryRegistry registry;
    // The in-memory registry holds a single SERIALCOMM entry, COM plus this device's number, so
    // the link's discovery can list no other port.
    const QByteArray com = "COM" + QByteArray::number(numbers.numberFor(device));
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE,
                       QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM"), com, com);
    clsRegistryAccess access(registry);
    QtSerialOps sio(numbers);
    SystemClock clock;
    // The probe reports to no status view, and its port, clock and registry are all its own, so
    // probes on separate threads share nothing.
    NullBoardStatus status;
    UsbLink link(sio, clock, access, status);
    return link.find_usb_board();
}

} // namespace rq517
