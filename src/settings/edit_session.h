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

    // Makes the controls agree with a replaced image: the range first where a view shows
    // it, then showAll().
    virtual void reload() = 0;
    // The frequency the GP range starts at when it is chosen. A window gives the last one
    // entered in that range.
    virtual QString gpFrequencyText() const { return kGpStartFreqText; }
    // init_ctl: every setting shown through its view in the reload's order (running the
    // handlers that a change runs), the channel step re-derived with the frequency.
    void showAll();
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
    // A text as typed into the setting's field in the window (a phrase's keys differ).
    Outcome enter(SettingId id, const QString& typed);
    // A check box changed: its click handling, interlocks and questions included.
    void checkClicked(SettingId box);
    // The value a check box or list coded by its row stands for, into its bits as they are.
    void storeBits(SettingId id, int value);
    // "Battery Saving Without Time" changed: its byte is rewritten.
    void saveClicked(bool ticked);
    // The range list changed with nothing to choose (no entry): the range bit and index
    // follow it; the caller shows the controls again.
    void followRange(int index);
    // The program's start-up image replaces the image; the range's selection then shows it.
    void loadStartImage();

    PagerState& state;
    AlertControls& controls;
    MessageService& messages;

protected:
    // Shows one setting in its control; a change runs that control's handler.
    virtual void show(SettingId id) = 0;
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

protected:
    void show(SettingId id) override;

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
