// SPDX-License-Identifier: GPL-3.0-or-later
// The events of the text fields whose every released key stores the whole text (the
// capcodes, the password, the phrase-call code, the phrases, the music times). A committed
// text goes through the edit session as typed; a refusal is shown and undone by showing
// the field from the image again.

#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "ui/field_events.h"
#include "ui/form1.h"
#include "ui/window_session.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace rq517 {

namespace {

using S = SettingId;

bool isPhrase(SettingId id)
{
    return id >= S::Phrase71 && id <= S::Phrase80;
}

bool isCapcode(SettingId id)
{
    return id == S::Capcode1 || id == S::Capcode2 || id == S::Capcode3 || id == S::Capcode4;
}

} // namespace

void Form1::bindEntryField(QLineEdit* field, SettingId id, SettingKind kind)
{
    FieldEvents::Handlers h;
    h.focusIn = [field] { field->clear(); };
    // Enter leaves the field, except the phrase-call code's, where it is not special.
    if (kind != SettingKind::HexNumber) {
        h.keyPress = [this](QKeyEvent* e) {
            if (!FieldEvents::isEnter(e))
                return false;
            focusTabBack();
            return true;
        };
    }
    // Letters arrive as the pager shows them: hexadecimal digits in upper case, phrase
    // characters as the character table has them.
    if (kind == SettingKind::HexNumber)
        h.mapKey = mapPhraseCallKey;
    else if (kind == SettingKind::Phrase)
        h.mapKey = mapPhraseKey;
    h.keyRelease = [this, field, id](QKeyEvent*) { commitEntry(id, field->text()); };
    // The focus stays in the field after a refusal; leaving it shows the stored value.
    h.focusOut = [this, id] { showEntry(id); };
    FieldEvents::attach(field, h);
}

void Form1::commitEntry(SettingId id, const QString& text)
{
    // Emptied, a phrase is stored blank; any other field keeps the stored value.
    if (text.isEmpty() && !isPhrase(id))
        return;
    const Outcome r = m_session->enter(id, text);
    if (r.ok)
        return;
    m_messages.message(r.message, MsgIcon::Warning);
    showEntry(id);
}

void Form1::showEntry(SettingId id)
{
    if (isPhrase(id))
        read_phrase();
    else if (isCapcode(id))
        read_capcode();
    else if (id == S::Password)
        read_pass();
    else if (id == S::PhraseCall)
        READ_CONTROL();
    else
        read_MusicLen();
}

} // namespace rq517
