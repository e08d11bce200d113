// The phrase fields, the music types and times, the timers, battery saving, the password,
// the phrase-call code and the baud rate: each event goes to its editor, and a refusal is
// shown and undone by reading the field back from the image.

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
    for (int i = 0; i < MusicTypeCombos; ++i) {
        // Also runs when code selects an entry (read_MusicType, the "Tone 1" lock), which
        // stores the same code again; no selection stores nothing.
        connect(m_cboMusicType[size_t(i)], &QComboBox::currentIndexChanged, this,
                [this, i](int entry) { storeMusicType(m_state.image, i, entry); });
    }
    for (int i = 0; i < MusicLenFields; ++i) {
        // The focus stays in the field after a refusal; it shows the stored time again.
        attachEntryField(
            m_txtMusicLen[size_t(i)],
            [i](PagerImage& image, const QString& text) {
                return musicLenKeyRelease(image, i, text);
            },
            [this] { read_MusicLen(); });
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

    connect(m_cboORC, &QComboBox::currentIndexChanged, this,
            [this](int entry) { storeOrc(m_state.image, entry); });
    connect(m_cboSLC, &QComboBox::currentIndexChanged, this,
            [this](int entry) { storeSlc(m_state.image, entry); });
    connect(m_chkSave, &QCheckBox::toggled, this,
            [this](bool checked) { storeSave(m_state.image, checked); });
    connect(m_cboBaud, &QComboBox::currentIndexChanged, this,
            [this](int index) { storeBaud(m_state.image, index); });

    attachEntryField(m_txtPass, passKeyRelease, [this] { read_pass(); });

    // Hexadecimal digits arrive in upper case; Enter is not special here.
    FieldEvents::Handlers code;
    code.focusIn = [this] { m_txtControl->clear(); };
    code.mapKey = mapPhraseCallKey;
    code.keyRelease = [this](QKeyEvent*) {
        const EntryResult r = phraseCallKeyRelease(m_state.image, m_txtControl->text());
        if (!r.isRefused())
            return;
        m_messages.message(r.message, MsgIcon::Warning);
        READ_CONTROL();
    };
    code.focusOut = [this] { READ_CONTROL(); };
    FieldEvents::attach(m_txtControl, code);
}

} // namespace rq517
