#pragma once

#include "edit_session.h"

#include <QString>
#include <functional>
#include <vector>

namespace rq517::cli {

// A setting's value as the window shows it, and how it goes into JSON.
struct ShownValue {
    enum class Json { String, Number, Bool };
    QString text;
    Json json = Json::String;
};

struct SetOutcome {
    bool applied;
    QString message; // the window's warning, or the command line's own note
};

// One NAME of `show` and `set`: the caption the window gives it, how to show it from a
// state, and how to set it through the editor's own checks (null for read-only names).
struct Setting {
    QString name;
    QString caption;
    std::function<ShownValue(const PagerState&)> show;
    std::function<SetOutcome(EditSession&, const QString&)> set;
};

// Every name in the order show prints them.
const std::vector<Setting>& settingsCatalogue();
const Setting* findSetting(const QString& name);

// The PLL line as the window shows it: R, N, INCD, MUTL and the channel step.
struct PllLine {
    QString r, n, incd, mutl, channel;
};
PllLine pllLine(const PagerState& state);

} // namespace rq517::cli
