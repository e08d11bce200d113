// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/setting_editors.h"

#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "settings/edit_session.h"
#include "settings/settings_table.h"
#include "ui/field_events.h"
#include "ui/setting_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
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

bool PageAlertControls::isChecked(SettingId box) const
{
    const auto* b = qobject_cast<QCheckBox*>(m_pages.settingControl(box));
    return b && b->isChecked();
}

void PageAlertControls::setChecked(SettingId box, bool checked)
{
    if (auto* b = qobject_cast<QCheckBox*>(m_pages.settingControl(box)))
        b->setChecked(checked);
}

void PageAlertControls::setEnabled(SettingId id, bool enabled)
{
    m_pages.settingControl(id)->setEnabled(enabled);
    // A phrase's label is greyed with its field; the other fields keep theirs.
    if (settingLayout(id).kind == SettingKind::Phrase)
        m_pages.captionLabel(id)->setEnabled(enabled);
}

void PageAlertControls::selectEntry(SettingId list, int entry)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_pages.settingControl(list)))
        combo->setCurrentIndex(entry);
}

SettingEditors::SettingEditors(SettingPages& pages, EditSession& session, PagerState& state,
                               WindowState& view, MessageService& messages,
                               std::function<void()> leaveField)
    : m_pages(pages), m_session(session), m_state(state), m_view(view), m_messages(messages),
      m_leaveField(std::move(leaveField))
{
    for (const Setting& s : settingsTable()) {
        const SettingId id = s.id;
        QWidget* control = pages.settingControl(id);
        switch (s.layout->kind) {
        case SettingKind::Check: {
            auto* box = qobject_cast<QCheckBox*>(control);
            // Battery saving is no member of the interlocked boxes; it stores its byte.
            if (id == S::BatterySaving)
                connect(box, &QCheckBox::toggled, this,
                        [this](bool checked) { m_session.saveClicked(checked); });
            else
                connect(box, &QCheckBox::toggled, this,
                        [this, box, id] { onCheckClicked(box, id); });
            break;
        }
        case SettingKind::List:
        case SettingKind::Range:
            connect(qobject_cast<QComboBox*>(control), &QComboBox::currentIndexChanged, this,
                    [this, id](int index) { onListSelected(id, index); });
            break;
        case SettingKind::Frequency:
            break; // committed when it is left, by its own editor
        default:
            bindEntryField(qobject_cast<QLineEdit*>(control), id, s.layout->kind);
            break;
        }
    }
}

void SettingEditors::setCheckClickHandler(std::function<void(QCheckBox*, SettingId)> handler)
{
    m_checkClick = std::move(handler);
}

void SettingEditors::onCheckClicked(QCheckBox* box, SettingId id)
{
    if (m_checkClick)
        m_checkClick(box, id);
    else
        m_session.checkClicked(id);
}

void SettingEditors::genericWrite(QWidget* control)
{
    for (const Setting& s : settingsTable()) {
        if (m_pages.settingControl(s.id) != control)
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(control))
            m_session.storeBits(s.id, box->isChecked() ? 1 : 0);
        else if (auto* combo = qobject_cast<QComboBox*>(control);
                 combo && combo->currentIndex() >= 0)
            m_session.storeBits(s.id, s.values.value(combo->currentIndex()));
        return;
    }
}

void SettingEditors::onListSelected(SettingId id, int index)
{
    if (id == S::Range) {
        onRangeSelected(index);
        return;
    }
    // A list without a selection has no value to store.
    const Setting& s = setting(id);
    if (index < 0 || index >= s.entries.size())
        return;
    const Outcome r = m_session.set(id, s.entries[index]);
    // The reload shows what the image holds: a refusal then has nothing to undo.
    if (r.ok || m_reloading)
        return;
    m_messages.message(r.message, MsgIcon::Warning);
    auto* combo = qobject_cast<QComboBox*>(m_pages.settingControl(id));
    combo->setCurrentIndex(int(s.entries.indexOf(s.show(m_state).text)));
}

void SettingEditors::onRangeSelected(int index)
{
    // A loaded image chose its range itself; the list only follows it.
    if (m_view.ImageLoaded) {
        m_view.ImageLoaded = false;
        m_state.rangeIndex = index;
        return;
    }
    if (index < 0 || index >= RangeCount) {
        m_session.followRange(index);
        reloadAll();
        return;
    }
    const Outcome r = m_session.set(S::Range, setting(S::Range).entries[index]);
    if (!r.ok)
        m_messages.message(r.message, MsgIcon::Warning);
    reloadAll();
}

void SettingEditors::reloadWithRange()
{
    // The list follows the image's range with its reaction held back, so that the range's
    // default frequency never replaces the image's own.
    m_view.ImageLoaded = true;
    m_pages.rangeList()->setCurrentIndex(m_state.rangeIndex);
    reloadAll();
}

void SettingEditors::reloadAll()
{
    const bool outer = m_reloading;
    m_reloading = true;
    m_session.showAll();
    m_view.ImageLoaded = false;
    m_view.FreqRefused = false;
    m_reloading = outer;
}

void SettingEditors::bindEntryField(QLineEdit* field, SettingId id, SettingKind kind)
{
    FieldEvents::Handlers h;
    h.focusIn = [field] { field->clear(); };
    // Enter leaves the field, except the phrase-call code's, where it is not special.
    if (kind != SettingKind::HexNumber) {
        h.keyPress = [this](QKeyEvent* e) {
            if (!FieldEvents::isEnter(e))
                return false;
            m_leaveField();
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

void SettingEditors::commitEntry(SettingId id, const QString& text)
{
    // Emptied, a phrase is stored blank; any other field keeps the stored value.
    if (text.isEmpty() && !isPhrase(id))
        return;
    const Outcome r = m_session.enter(id, text);
    if (r.ok)
        return;
    m_messages.message(r.message, MsgIcon::Warning);
    showEntry(id);
}

void SettingEditors::showEntry(SettingId id)
{
    if (isPhrase(id))
        m_pages.showPhrases();
    else if (isCapcode(id))
        m_pages.showCapcodes();
    else if (id == S::Password || id == S::PhraseCall)
        m_pages.show(id);
    else
        m_pages.showMusicTimes();
}

} // namespace rq517
