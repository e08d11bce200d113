// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/board_scanner.h"

namespace rq517 {

// First commit: the API only; the scan comes next.
BoardScanner::BoardScanner(PortList list, Probe probe, QObject* parent)
    : QObject(parent), m_list(std::move(list)), m_probe(std::move(probe))
{
}
BoardScanner::~BoardScanner() = default;
void BoardScanner::setOwned(const QStringList&) {}
void BoardScanner::setOwnerCheck(std::function<bool(const QString&)>) {}
bool BoardScanner::scan()
{
    return false;
}
void BoardScanner::start(int) {}
void BoardScanner::stop() {}
QStringList BoardScanner::boards() const
{
    return {};
}
void BoardScanner::forget(const QString&) {}
LaneBoard BoardScanner::boardFor(const QString& device)
{
    return {PortType::USB, device, {}, 0};
}
QStringList BoardScanner::systemPorts()
{
    return {};
}
bool BoardScanner::probeDevice(const QString&)
{
    return false;
}
void BoardScanner::onScanDone(const QStringList&, const QStringList&) {}
bool BoardScanner::owned(const QString&) const
{
    return false;
}

} // namespace rq517
