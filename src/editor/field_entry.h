// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace rq517 {

// Outcome of checking a text field at a key release. A refusal carries the warning to
// show (warning icon); the image is then unchanged and the window restores the field(s)
// from the image with the matching read_ function.
enum class EntryStatus {
    Empty,   // nothing to check, nothing stored
    Stored,  // the image now holds the entry
    Refused, // message holds the warning text; the image is unchanged
};

struct EntryResult {
    EntryStatus status;
    QString message; // empty unless refused

    static EntryResult empty() { return {EntryStatus::Empty, {}}; }
    static EntryResult stored() { return {EntryStatus::Stored, {}}; }
    static EntryResult refused(const QString& text) { return {EntryStatus::Refused, text}; }
    bool isRefused() const { return status == EntryStatus::Refused; }
};

// The value of a field text that passes the platform's number test (isNumeric), or none.
std::optional<double> numericValue(const QString& text);

} // namespace rq517
