// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "common/message_service.h"
#include "common/progress.h"
#include "common/transfer_outcome.h"
#include "link_lpt/lpt_link.h"
#include "link_lpt/sim_eeprom.h"

#include <QStringList>
#include <vector>

namespace rq517::test {

// Records what a transfer shows in its progress window.
class RecordingProgress : public ProgressSink {
public:
    void setMaximum(int max) override { maximums.push_back(max); }
    void setPosition(int pos) override { positions.push_back(pos); }
    void setBarColor(BarColor color) override { colors.push_back(color); }
    void setPhaseText(const QString& text) override { phases << text; }

    std::vector<int> maximums;
    std::vector<int> positions;
    std::vector<BarColor> colors;
    QStringList phases;
};

// A board with its memory on a simulated printer port, wired to one link.
struct LptFixture {
    explicit LptFixture(quint16 boardBase = 0x378) : sim(boardBase) {}

    SimEeprom sim;
    SimClock clock;
    ScriptedMessages messages;
    RecordingProgress progress;
    LptLink link{sim, clock};

    // Shows a transfer's outcome as its caller does, and hands it on.
    TransferOutcome shown(TransferOutcome outcome)
    {
        showOutcome(messages, outcome);
        return outcome;
    }
};

// Every byte different from its neighbours and from its address.
PagerImage patternImage(int seed);

using Events = std::vector<SimEeprom::BusEvent>;

int countEvents(const Events& events, SimEeprom::BusEvent::Kind kind);
// The events after the last stop condition (all of them when there is none).
Events afterLastStop(const Events& events);
// The events from the first start condition on: drops the stops of the board search.
Events fromFirstStart(const Events& events);
QString describe(const Events& events);

} // namespace rq517::test
