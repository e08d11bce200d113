// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/edit_session.h"

#include <functional>

namespace rq517 {

// The main window's edit session: the window's state, its check boxes and combos as the
// interlocks' controls and its message service, with the window's own reload and the
// battery-saving box. Every setting the settings table sets goes through the same rules
// as on the command line; the window adds only what its widgets need (the field shown
// again after a refusal, the focus kept in it). The check boxes follow a set() at once; a
// text field or list set from code rather than from its control shows the new value after
// reload().
class WindowSession : public EditSession {
public:
    struct Hooks {
        // Makes the controls agree with a replaced image; the range list first, with its
        // reaction held back so that the range's default frequency never replaces the
        // image's own.
        std::function<void()> reload;
        std::function<bool()> saveTicked;
        std::function<void(bool)> setSaveTicked;
        std::function<QString()> gpFrequencyText;
        // Shows one setting in its control.
        std::function<void(SettingId)> show;
    };

    WindowSession(PagerState& state, AlertControls& controls, MessageService& messages, Hooks hooks)
        : EditSession(state, controls, messages), m_hooks(std::move(hooks))
    {
    }

    void reload() override { m_hooks.reload(); }
    bool saveTicked() const override { return m_hooks.saveTicked(); }
    void setSaveTicked(bool ticked) override { m_hooks.setSaveTicked(ticked); }
    QString gpFrequencyText() const override { return m_hooks.gpFrequencyText(); }

protected:
    void show(SettingId id) override { m_hooks.show(id); }

private:
    Hooks m_hooks;
};

} // namespace rq517
