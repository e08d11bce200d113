// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "editor/alert_rows.h"
#include "image/band_defaults.h"
#include "image/pager_state.h"
#include "image/setting_layout.h"
#include "image/table_file.h"

#include <QString>

namespace rq517 {

// What an edit or a command came to: done, or refused with the message that says why.
struct Outcome {
    bool ok = true;
    QString message; // the refusal's text (a window shows it as a warning); empty when ok

    static Outcome done() { return {}; }
    static Outcome refused(const QString& text) { return {false, text}; }
};

// Forwards the boxes to another service, except while a reload runs: the questions that
// the interlocks ask then are about the file's own bits, not about anything the user
// asked for, so they get the window's first answer (OK) without a word.
class ReloadAwareMessages : public MessageService {
public:
    explicit ReloadAwareMessages(MessageService& target) : m_target(target) {}

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    QString openFileName(const QString& f, const QString& x) override
    {
        return m_target.openFileName(f, x);
    }
    QString saveFileName(const QString& f, const QString& x) override
    {
        return m_target.saveFileName(f, x);
    }

    bool quiet = false;

private:
    MessageService& m_target;
};

// The image with its range and multiplier and the check boxes that guard it, as one
// editing unit: every setting is changed through set(), which applies the settings
// table's rules (the interlocks and their questions included) and says what came of it.
// The window runs one over its widgets; HeadlessSession is the same without them.
class EditSession {
public:
    EditSession(PagerState& state, AlertControls& controls, MessageService& messages)
        : state(state), controls(controls), messages(messages)
    {
    }
    virtual ~EditSession() = default;
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Makes the controls agree with a replaced image (the window's init_ctl).
    virtual void reload() = 0;
    // The frequency the GP range starts at when it is chosen. A window gives the last one
    // entered in that range.
    virtual QString gpFrequencyText() const { return kGpStartFreqText; }
    // "Battery Saving Without Time": its click handling rewrites the byte on a change.
    virtual bool saveTicked() const = 0;
    virtual void setSaveTicked(bool ticked) = 0;

    // A table file's content, as Open loads it: image, range and multiplier, then the
    // reload. Returns true when the reload changed the image (conflicting alert bits
    // settled, a ticked battery-saving byte rewritten as 14).
    bool load(const TableContent& content);
    // What Save writes.
    TableContent tableContent() const;

    // Sets one setting from its text, by the settings table's rules.
    Outcome set(SettingId id, const QString& text);

    PagerState& state;
    AlertControls& controls;
    MessageService& messages;
};

// The session of the command line and the tests: it starts as the program does (the
// start-up image with its range reaction and control reload).
class HeadlessSession : public EditSession {
public:
    explicit HeadlessSession(MessageService& messages);

    // The part of init_ctl that can change the image: the check boxes, battery saving
    // and the music types; then the frequency display, which re-derives the channel step.
    // The interlocks' questions during it are answered OK without a word.
    void reload() override;
    bool saveTicked() const override { return m_saveTicked; }
    void setSaveTicked(bool ticked) override;

    HeadlessControls& headlessControls() { return m_controls; }
    // True when the last load changed the image.
    bool settledOnOpen = false;

private:
    PagerState m_state;
    ReloadAwareMessages m_messages;
    HeadlessControls m_controls;
    bool m_saveTicked = false;
};

// A table file's content as the window's Open leaves the state, without the control
// reload: the image, the range and multiplier, the channel step from the words.
PagerState stateFromTable(const TableContent& content);

} // namespace rq517
