// The events of the phrase fields, the music times, battery saving, the password and the
// phrase-call code. A committed text goes through the edit session (the phrases, whose
// typed keys are the window's own, to their editor); a refusal is shown and undone by
// reading the field back from the image.

#include "editor/baud_rate.h"
#include "editor/music.h"
#include "editor/password.h"
#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "editor/timers.h"
#include "ui/field_events.h"
#include "ui/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace rq517 {

namespace {

// txtMusicLen(i): the flash lengths, then the music times of the rows in order.
SettingId musicLenSetting(int i)
{
    using S = SettingId;
    constexpr S settings[MusicLenFields] = {
        S::FlashLengthAlert,  S::FlashLengthPowerOn, S::PowerOnMusicTime,  S::BatteryLowMusicTime,
        S::Capcode1MusicTime, S::Capcode2MusicTime,  S::Capcode3MusicTime, S::Capcode4MusicTime};
    return settings[i];
}

} // namespace

void Form1::attachPhraseEvents()
{
    for (int p = 0; p < PhraseCount; ++p) {
        QLineEdit* field = m_txtPhrase[size_t(p)];
        FieldEvents::Handlers h;
        h.focusIn = [field] { field->clear(); };
        h.keyPress = [this](QKeyEvent* e) {
            if (!FieldEvents::isEnter(e))
                return false;
            focusTabBack();
            return true;
        };
        h.mapKey = mapPhraseKey;
        h.keyRelease = [this, field, p](QKeyEvent*) {
            const EntryResult r = phraseKeyRelease(m_state.image, p, field->text());
            if (!r.isRefused())
                return;
            m_messages.message(r.message, MsgIcon::Warning);
            read_phrase();
        };
        h.focusOut = [this] { read_phrase(); };
        FieldEvents::attach(field, h);
    }
}

void Form1::attachMusicEvents()
{
    // The music type lists are bound with the other lists (buildSettingControls); a
    // selection by code (read_MusicType, the "Tone 1" lock) stores the same code again.
    for (int i = 0; i < MusicLenFields; ++i) {
        // The focus stays in the field after a refusal; it shows the stored time again.
        attachEntryField(m_txtMusicLen[size_t(i)], musicLenSetting(i), [this] { read_MusicLen(); });
    }
}

void Form1::read_pass()
{
    m_txtPass->setText(rq517::read_pass(m_state.image));
}

void Form1::READ_CONTROL()
{
    m_txtControl->setText(rq517::READ_CONTROL(m_state.image));
}

void Form1::read_baud()
{
    m_cboBaud->setCurrentIndex(rq517::read_baud(m_state.image));
}

void Form1::attachStatusEvents()
{
    m_readers.read_pass = [this] { read_pass(); };
    m_readers.read_baud = [this] { read_baud(); };
    m_readers.READ_CONTROL = [this] { READ_CONTROL(); };

    // The timer and baud lists are bound with the other lists (buildSettingControls).
    // Battery saving's click stores the byte; the session ticks the box to set it.
    connect(m_chkSave, &QCheckBox::toggled, this,
            [this](bool checked) { storeSave(m_state.image, checked); });

    attachEntryField(m_txtPass, SettingId::Password, [this] { read_pass(); });

    // Hexadecimal digits arrive in upper case; Enter is not special here.
    FieldEvents::Handlers code;
    code.focusIn = [this] { m_txtControl->clear(); };
    code.mapKey = mapPhraseCallKey;
    code.keyRelease = [this](QKeyEvent*) {
        commitEntry(SettingId::PhraseCall, m_txtControl->text(), [this] { READ_CONTROL(); });
    };
    code.focusOut = [this] { READ_CONTROL(); };
    FieldEvents::attach(m_txtControl, code);
}

} // namespace rq517
