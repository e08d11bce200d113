// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/progress.h"
#include "common/sim_clock.h"
#include "common/transfer_outcome.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/lpt_link.h"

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

// A board with its memory on a simulated printer port, wired to one link, for tests that
// follow the signalling on the bus log: the part's write cycle is counted in refused
// control bytes (setBusyPolls) rather than timed, its data line rises at once and a write
// that moves both lines moves the data under a low clock; the PC has a port at every
// classic base.
struct LptFixture {
    explicit LptFixture(quint16 boardBase = 0x378) : sim(clock, boardBase)
    {
        sim.setWriteCycleUs(0);
        sim.setRiseTimeNs(0);
        sim.setEdgeOrder(Eeprom24C02::EdgeOrder::DataWhileClockLow);
        sim.setPortsAtEveryBase(true);
        sim.setBusLog(true);
    }

    SimClock clock;
    Eeprom24C02 sim;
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

using Events = std::vector<Eeprom24C02::BusEvent>;

int countEvents(const Events& events, Eeprom24C02::BusEvent::Kind kind);
// The events after the last stop condition (all of them when there is none).
Events afterLastStop(const Events& events);
// The events from the first start condition on: drops the stops of the board search.
Events fromFirstStart(const Events& events);
QString describe(const Events& events);

} // namespace rq517::test
