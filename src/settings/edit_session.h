#pragma once

#include "common/message_service.h"
#include "editor/alert_rows.h"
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

// The image with its range and multiplier, its check boxes and their interlocks, without
// a window: it starts as the program does (the start-up image with its range reaction and
// control reload); loading a table then replaces the image and reloads the controls the
// way the window's Open does, interlocks included. Every setting is changed through
// set(), which applies the settings table's rules and says what came of it.
class EditSession {
public:
    explicit EditSession(MessageService& messages);
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // A table file's content, as Open loads it.
    void load(const TableContent& content);
    // The part of init_ctl that can change the image: the check boxes, battery saving
    // and the music types; then the frequency display, which re-derives the channel step.
    void reload();
    // What Save writes.
    TableContent tableContent() const;

    // Sets one setting from its text, by the settings table's rules.
    Outcome set(SettingId id, const QString& text);

    // True when the last load changed the image: the reload settles conflicting alert bits
    // and rewrites a ticked battery-saving byte as 14, as the window does.
    bool settledOnOpen = false;

    PagerState state;
    ReloadAwareMessages messages;
    HeadlessControls controls;
    // chkSave, whose click handling rewrites its byte whenever it changes.
    bool saveTicked = false;
};

// A table file's content as the window's Open leaves the state, without the control
// reload: the image, the range and multiplier, the channel step from the words.
PagerState stateFromTable(const TableContent& content);

} // namespace rq517
