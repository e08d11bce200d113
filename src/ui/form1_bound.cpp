// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the settings: one per row of the settings table, made, placed, named,
// captioned and bound by one loop. Every change goes through the window's edit session;
// init_ctl and the read_ procedures show the settings through the table.

#include "editor/alert_rows.h"
#include "editor/capcode.h"
#include "editor/music.h"
#include "editor/phrase.h"
#include "editor/timers.h"
#include "image/band_defaults.h"
#include "settings/settings_table.h"
#include "ui/control_names.h"
#include "ui/controls.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"
#include "ui/window_session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace rq517 {

namespace {

using S = SettingId;

QString text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// A caption "Row: Text" names a control in a row captioned Row (the rows of the music
// frame, the flash lengths); the control or its label shows Text.
std::pair<QString, QString> splitRow(const QString& caption)
{
    const qsizetype colon = caption.indexOf(": ");
    if (colon < 0)
        return {{}, caption};
    return {caption.left(colon + 1), caption.mid(colon + 2)};
}

bool isMusicRow(const QString& row)
{
    const std::string r = row.toStdString();
    return std::find(layout::MusicRows.begin(), layout::MusicRows.end(), r) !=
           layout::MusicRows.end();
}

} // namespace

QGroupBox* Form1::frame(layout::Frame id) const
{
    return m_frames[size_t(id)];
}

QWidget* Form1::settingControl(SettingId id) const
{
    return m_settingControls[size_t(id)];
}

void Form1::buildSettingControls()
{
    for (const Setting& s : settingsTable()) {
        const SettingLayout& row = *s.layout;
        const WindowPlace& place = row.place;
        QGroupBox* parent = frame(place.frame);
        Q_ASSERT(parent);
        const auto [rowCaption, caption] = splitRow(s.caption);
        const QString name = controlName(row);
        const QString tip = text(row.toolTip);
        const QString labelTip = text(row.labelToolTip);

        QWidget* control = nullptr;
        QLabel* label = nullptr;
        switch (row.kind) {
        case SettingKind::Check: {
            QCheckBox* box = makeCheck(parent, name, caption, place.control, tip);
            const SettingId id = s.id;
            // Battery saving is no member of the interlocked boxes; it stores its byte.
            if (id == S::BatterySaving)
                connect(box, &QCheckBox::toggled, this,
                        [this](bool checked) { m_session->saveClicked(checked); });
            else
                connect(box, &QCheckBox::toggled, this,
                        [this, box, id] { onCheckClicked(box, id); });
            control = box;
            break;
        }
        case SettingKind::List:
        case SettingKind::Range: {
            QComboBox* combo = makeCombo(parent, name, {}, place.control);
            for (qsizetype i = 0; i < s.entries.size(); ++i)
                combo->addItem(s.entries[i], s.values.value(i));
            combo->setCurrentIndex(-1);
            label = makeLabel(parent, labelName(row), caption, place.label, labelTip);
            const SettingId id = s.id;
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, id](int index) { onListSelected(id, index); });
            control = combo;
            break;
        }
        default: {
            QLineEdit* field = makeField(parent, name, s.maxLength, place.control);
            label = makeLabel(parent, labelName(row), caption, place.label, labelTip);
            // The frequency is committed when it is left (attachFrequencyEvents).
            if (row.kind != SettingKind::Frequency)
                bindEntryField(field, s.id, row.kind);
            control = field;
            break;
        }
        }
        if (label)
            setCaption(label, control);
        // Every row has its own "Vibrate" or "Music Type": say which row it belongs to.
        if (!rowCaption.isEmpty()) {
            control->setAccessibleName(s.caption);
            if (label && isMusicRow(rowCaption))
                label->setAccessibleName(s.caption);
        }
        control->setEnabled(!row.disabledAtStart);
        m_settingControls[size_t(s.id)] = control;
        m_captionLabels[size_t(s.id)] = label;
    }

    m_cboDefault = qobject_cast<QComboBox*>(settingControl(S::Range));
    m_txtFreq = qobject_cast<QLineEdit*>(settingControl(S::Frequency));
    m_txtFreq->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_chkSave = qobject_cast<QCheckBox*>(settingControl(S::BatterySaving));
    captionLabel(S::Password)->setWordWrap(true);
}

QLabel* Form1::captionLabel(SettingId id) const
{
    return m_captionLabels[size_t(id)];
}

void Form1::setCheckClickHandler(std::function<void(QCheckBox*, SettingId)> handler)
{
    m_checkClick = std::move(handler);
}

void Form1::onCheckClicked(QCheckBox* box, SettingId id)
{
    if (m_checkClick)
        m_checkClick(box, id);
    else
        m_session->checkClicked(id);
}

void Form1::genericWrite(QWidget* control)
{
    for (const Setting& s : settingsTable()) {
        if (settingControl(s.id) != control)
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(control))
            m_session->storeBits(s.id, box->isChecked() ? 1 : 0);
        else if (auto* combo = qobject_cast<QComboBox*>(control);
                 combo && combo->currentIndex() >= 0)
            m_session->storeBits(s.id, s.values.value(combo->currentIndex()));
        return;
    }
}

void Form1::onListSelected(SettingId id, int index)
{
    if (id == S::Range) {
        onRangeSelected(index);
        return;
    }
    // A list without a selection has no value to store.
    const Setting& s = setting(id);
    if (index < 0 || index >= s.entries.size())
        return;
    const Outcome r = m_session->set(id, s.entries[index]);
    // The reload shows what the image holds: a refusal then has nothing to undo.
    if (r.ok || m_reloading)
        return;
    m_messages.message(r.message, MsgIcon::Warning);
    auto* combo = qobject_cast<QComboBox*>(settingControl(id));
    combo->setCurrentIndex(int(s.entries.indexOf(s.show(m_state).text)));
}

void Form1::onRangeSelected(int index)
{
    // A loaded image chose its range itself; the list only follows it.
    if (m_view.ImageLoaded) {
        m_view.ImageLoaded = false;
        m_state.rangeIndex = index;
        return;
    }
    if (index < 0 || index >= RangeCount) {
        m_session->followRange(index);
        init_ctl();
        return;
    }
    const Outcome r = m_session->set(S::Range, setting(S::Range).entries[index]);
    if (!r.ok)
        m_messages.message(r.message, MsgIcon::Warning);
    init_ctl();
}

void Form1::reloadWithRange()
{
    // The list follows the image's range with its reaction held back, so that the range's
    // default frequency never replaces the image's own.
    m_view.ImageLoaded = true;
    m_cboDefault->setCurrentIndex(m_state.rangeIndex);
    init_ctl();
}

void Form1::init_ctl()
{
    const bool outer = m_reloading;
    m_reloading = true;
    m_session->showAll();
    m_view.ImageLoaded = false;
    m_view.FreqRefused = false;
    m_reloading = outer;
}

void Form1::showSetting(SettingId id)
{
    const FieldView v = fieldView(setting(id), m_state);
    QWidget* control = settingControl(id);
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(v.checked);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(v.entry);
    else if (auto* field = qobject_cast<QLineEdit*>(control))
        field->setText(v.text);
    if (id == S::Frequency)
        read_pll();
}

void Form1::showSettings(SettingId first, SettingId last)
{
    for (int i = int(first); i <= int(last); ++i)
        showSetting(SettingId(i));
}

void Form1::read_phrase()
{
    showSettings(S::Phrase71, S::Phrase80);
}

void Form1::read_MusicType()
{
    for (int c = 0; c < MusicTypeCombos; ++c)
        showSetting(musicTypeSetting(c));
}

void Form1::read_MusicLen()
{
    for (SettingId id :
         {S::FlashLengthAlert, S::FlashLengthPowerOn, S::PowerOnMusicTime, S::BatteryLowMusicTime,
          S::Capcode1MusicTime, S::Capcode2MusicTime, S::Capcode3MusicTime, S::Capcode4MusicTime})
        showSetting(id);
}

void Form1::read_capcode()
{
    for (int n = 0; n < CapcodeSlots; ++n)
        showSetting(S::Capcode1 + 2 * n);
}

void Form1::read_pass()
{
    showSetting(S::Password);
}

void Form1::READ_CONTROL()
{
    showSetting(S::PhraseCall);
}

void Form1::read_baud()
{
    showSetting(S::Baud);
}

} // namespace rq517
