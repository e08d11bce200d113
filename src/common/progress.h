// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rq517 {

enum class BarColor { Purple, Highlight };

// What a transfer shows while it runs: the progress window implements it, tests record
// it, the command line draws a bar on a terminal.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setMaximum(int max) = 0;
    virtual void setPosition(int pos) = 0;
    virtual void setBarColor(BarColor color) = 0;
    virtual void setPhaseText(const QString& text) = 0;

    // How every transfer sets the window up before its first byte.
    void start(int max, int pos, BarColor color, const QString& phase)
    {
        setMaximum(max);
        setPosition(pos);
        setBarColor(color);
        setPhaseText(phase);
    }
};

class NullProgress : public ProgressSink {
public:
    void setMaximum(int) override {}
    void setPosition(int) override {}
    void setBarColor(BarColor) override {}
    void setPhaseText(const QString&) override {}
};

} // namespace rq517
