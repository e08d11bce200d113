// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/lane.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace rq517 {

// Finds programmer boards on the serial ports, outside any link: it lists the ports (the
// system's serial devices and RQ517_EXTRA_PORTS), probes each port that no lane owns and
// that it has not found a board on yet, and reports boards that appear and ports that go.
// Probes run at once, each on its own thread with its own port and clock, so a scan costs
// one probe time however many ports are silent; the results come back on the scanner's
// thread.
class BoardScanner : public QObject {
    Q_OBJECT
public:
    // The device paths to look at, in listing order.
    using PortList = std::function<QStringList()>;
    // Whether a board answers on device; called on a probe thread of its own.
    using Probe = std::function<bool(const QString& device)>;

    // Empty functions: the system's listing (the registry layer's) and the board's probe.
    explicit BoardScanner(PortList list = {}, Probe probe = {}, QObject* parent = nullptr);
    ~BoardScanner() override;

    // Devices that lanes own: never probed, whatever the listing says. Safe from any thread.
    void setOwned(const QStringList& devices);
    // Asked on the scanner's thread for each listed port as a scan begins (for instance
    // SeriesRun::laneFor); a port it names is not probed. setOwned's list is checked as
    // well, once more right before each probe, so a port taken meanwhile is left alone.
    void setOwnerCheck(std::function<bool(const QString& device)> owned);

    // One scan; false when one is under way already. scanFinished() follows.
    bool scan();
    // Scans now and then every intervalMs (the window's 3000 ms presence tick).
    void start(int intervalMs = 3000);
    void stop();
    bool scanning() const { return m_scanning; }

    // The devices a board was found on and that are still listed.
    QStringList boards() const;
    // Forgets a device, so that the next scan probes it again (its lane has ended).
    void forget(const QString& device);

    // The board a device is found as: USB, with its by-id name when it has one.
    static LaneBoard boardFor(const QString& device);
    // The system's serial devices and RQ517_EXTRA_PORTS, in listing order.
    static QStringList systemPorts();
    // The board's probe on one serial device, through a link that knows only that port.
    static bool probeDevice(const QString& device);

signals:
    void boardFound(const rq517::LaneBoard& board);
    // A device that was listed (board or not, owned or not) is listed no more.
    void portGone(const QString& device);
    void scanFinished();

private:
    void onScanDone(const QStringList& listed, const QStringList& found);
    bool owned(const QString& device) const;

    PortList m_list;
    Probe m_probe;
    mutable std::mutex m_ownedMutex;
    QSet<QString> m_owned;
    std::function<bool(const QString&)> m_ownerCheck;
    QStringList m_listed;    // as the last scan listed them
    QSet<QString> m_found;   // boards reported and still listed
    bool m_scanning = false;
    QTimer m_timer;
    std::unique_ptr<QThread> m_thread; // the scan under way
};

} // namespace rq517
