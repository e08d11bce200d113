// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/lane.h"

namespace rq517 {

QString laneStateText(LaneState state)
{
    switch (state) {
    case LaneState::Starting:
        return QStringLiteral("checking the board");
    case LaneState::Waiting:
        return QStringLiteral("waiting for a pager");
    case LaneState::Writing:
        return QStringLiteral("writing");
    case LaneState::Verifying:
        return QStringLiteral("verifying");
    case LaneState::Done:
        return QStringLiteral("done");
    case LaneState::Failed:
        return QStringLiteral("failed");
    case LaneState::Ended:
        return QStringLiteral("ended");
    }
    return {};
}

// First commit: the API only; the lane's thread comes next.
Lane::Lane(int id, LaneBoard board, LaneOptions options, LaneHardwareFactory hardware,
           QObject* parent)
    : QObject(parent), m_id(id), m_board(std::move(board)), m_options(options),
      m_hardware(std::move(hardware))
{
}

Lane::~Lane() = default;

bool Lane::ready() const
{
    return false;
}

void Lane::start() {}

bool Lane::write(const PagerImage&, qint64)
{
    return false;
}

void Lane::end(const QString&) {}

void Lane::abort() {}

void Lane::onState(LaneState, const QString&) {}

void Lane::onFinished(qint64, const TransferOutcome&, bool) {}

} // namespace rq517
