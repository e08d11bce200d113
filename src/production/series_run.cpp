// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/series_run.h"

namespace rq517 {

// First commit: the API only; the run comes next.
SeriesRun::SeriesRun(CapcodeLedger& ledger, SeriesRunConfig config, MessageService& messages,
                     QObject* parent)
    : QObject(parent), m_ledger(ledger), m_config(std::move(config)), m_messages(messages)
{
}

SeriesRun::~SeriesRun() = default;

bool SeriesRun::start(QStringList*, QString*)
{
    return false;
}

Lane* SeriesRun::addLane(const LaneBoard&)
{
    return nullptr;
}

void SeriesRun::removeLane(int, const QString&) {}
void SeriesRun::boardGone(const QString&) {}
Lane* SeriesRun::lane(int) const
{
    return nullptr;
}
std::vector<Lane*> SeriesRun::lanes() const
{
    return {};
}
Lane* SeriesRun::laneFor(const QString&) const
{
    return nullptr;
}
QStringList SeriesRun::ownedDevices() const
{
    return {};
}
bool SeriesRun::writeNext(int, QString*)
{
    return false;
}
void SeriesRun::stop() {}
std::vector<PagerResult> SeriesRun::abort()
{
    return {};
}
const QString& SeriesRun::network() const
{
    return m_config.network;
}
QString SeriesRun::capcodeText(int) const
{
    return {};
}
std::optional<qint32> SeriesRun::lastCapcode() const
{
    return std::nullopt;
}
double SeriesRun::ratePerHour() const
{
    return 0;
}
void SeriesRun::onTransferFinished(int, qint64, const TransferOutcome&, bool) {}
void SeriesRun::finishPager(Pending, const TransferOutcome&) {}
void SeriesRun::stopWith(const QString&) {}
void SeriesRun::checkFinished() {}
void SeriesRun::showCapcodes(const PagerImage&) {}

} // namespace rq517
