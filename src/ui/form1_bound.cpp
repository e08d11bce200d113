// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the settings: one per setting of the settings table, made and bound by
// one loop, placed by the layout table, captioned and listed from the settings table.
// Check boxes run the click handling; lists and committed fields go through the window's
// edit session; init_ctl reloads them all.

#include "editor/capcode.h"
#include "editor/music.h"
#include "editor/phrase.h"
#include "editor/timers.h"
#include "image/band_defaults.h"
#include "settings/settings_table.h"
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

// What the window adds to a setting's row: its own control and label names (a bound
// control takes its name from the bound field), the typed length of a text field, tool
// tips, and whether the control opens disabled.
struct ControlTraits {
    SettingId id;
    QString objectName;
    QString labelName;
    int maxLength = 0;
    QString toolTip;
    QString labelToolTip;
    bool disabledAtStart = false;
};

// Each row names only what it sets; the rest keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const std::vector<ControlTraits>& controlTraitsTable()
{
    static const std::vector<ControlTraits> table = [] {
        std::vector<ControlTraits> t = {
            {.id = S::Range,
             .objectName = "cboDefault",
             .labelName = "lblRange",
             .labelToolTip = "You can select the range of frequency and all settings will load "
                             "default value"},
            {.id = S::Frequency,
             .objectName = "txtFreq",
             .labelName = "lblFreq",
             .maxLength = 8,
             .labelToolTip = "The frequency on which the pager operates"},
            {.id = S::Baud, .objectName = "cboBaud", .labelName = "lblBaud"},
            {.id = S::AirCommand,
             .toolTip = "Enable to use air command to disable to receive message"},
            {.id = S::AirWrite, .toolTip = "Enable to use air command to modify eeprom"},
            {.id = S::LowBatteryGap,
             .labelToolTip = "The pager emits an alert when it enters a low-battery contion for "
                             "the selected time"},
            {.id = S::OutOfRange,
             .objectName = "cboORC",
             .labelName = "lblORC",
             .labelToolTip = kOrcToolTip},
            {.id = S::BatterySaving, .objectName = "chkSave", .toolTip = kSaveToolTip},
            {.id = S::SequentialLock,
             .objectName = "cboSLC",
             .labelName = "lblSLC",
             .labelToolTip = kSlcToolTip},
            {.id = S::PhraseCall,
             .objectName = "txtControl_0",
             .labelName = "lblControl",
             .maxLength = 2,
             .labelToolTip = "Code of phrase called and code=00 represent disable"},
            {.id = S::Password,
             .objectName = "txtPass",
             .labelName = "lblPass",
             .maxLength = 4,
             .labelToolTip = "The password may or may not be required for writed or manual writed"},
            {.id = S::FlashLengthAlert,
             .objectName = "txtMusicLen_0",
             .labelName = "lblFlashAlert",
             .maxLength = musicLenMaxLength(0)},
            {.id = S::FlashLengthPowerOn,
             .objectName = "txtMusicLen_1",
             .labelName = "lblFlashPowerOn",
             .maxLength = musicLenMaxLength(1)},
        };
        static constexpr const char* Ordinals[] = {"1st", "2nd", "3rd", "4th"};
        for (int n = 0; n < 4; ++n) {
            const QString ordinal = Ordinals[n];
            t.push_back({.id = S::Capcode1 + 2 * n,
                         .objectName = QString("txtAddr_%1").arg(n),
                         .labelName = QString("lblAddr_%1").arg(n),
                         .maxLength = 7,
                         .labelToolTip = "Please input " + ordinal +
                                         " Capcode( 7 Dec digits between 8 and 2097151 )"});
            t.push_back({.id = S::Capcode1Enable + 2 * n,
                         .toolTip = "Enable or disable the " + ordinal + " Capcode( address )"});
        }
        for (int p = 0; p < PhraseCount; ++p)
            t.push_back({.id = S::Phrase71 + p,
                         .objectName = QString("txtPhrase_%1").arg(p),
                         .labelName = QString("lblPhrase_%1").arg(p),
                         .maxLength = PhraseLength});
        // txtMusicLen(2) to (7): the music times of the rows in order; the rows of capcodes
        // 2 to 4 open disabled, like the rest of those rows.
        const SettingId times[] = {S::PowerOnMusicTime,  S::BatteryLowMusicTime,
                                   S::Capcode1MusicTime, S::Capcode2MusicTime,
                                   S::Capcode3MusicTime, S::Capcode4MusicTime};
        for (int r = 0; r < 6; ++r) {
            const int i = r + 2;
            t.push_back({.id = times[r],
                         .objectName = QString("txtMusicLen_%1").arg(i),
                         .labelName = QString("lblMusicTime_%1").arg(i),
                         .maxLength = musicLenMaxLength(i),
                         .disabledAtStart = r >= 3});
        }
        return t;
    }();
    return table;
}
#pragma GCC diagnostic pop

const ControlTraits* controlTraits(SettingId id)
{
    for (const ControlTraits& s : controlTraitsTable())
        if (s.id == id)
            return &s;
    return nullptr;
}

const BoundField* boundField(SettingId id)
{
    for (const BoundField& f : boundFields())
        if (f.setting == id)
            return &f;
    return nullptr;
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
        const layout::ControlPlace& place = layout::controlPlace(s.id);
        QGroupBox* parent = frame(place.frame);
        Q_ASSERT(parent);
        const BoundField* bound = boundField(s.id);
        const ControlTraits* traits = controlTraits(s.id);
        const auto [row, caption] = splitRow(s.caption);
        const bool musicRow = layout::musicRowIndex(row.toStdString()) >= 0;
        const QString name =
            traits && !traits->objectName.isEmpty() ? traits->objectName : text(bound->objectName);
        const QString labelName =
            traits && !traits->labelName.isEmpty() ? traits->labelName : "lbl" + name;
        const QString tip = traits ? traits->toolTip : QString();
        const QString labelTip = traits ? traits->labelToolTip : QString();

        QWidget* control = nullptr;
        QLabel* label = nullptr;
        switch (s.layout->kind) {
        case SettingKind::Check: {
            QCheckBox* box = makeCheck(parent, name, caption, place.control, tip);
            if (bound)
                connect(box, &QCheckBox::toggled, this,
                        [this, box, bound] { onCheckClicked(box, *bound); });
            control = box;
            break;
        }
        case SettingKind::List:
        case SettingKind::Range: {
            QComboBox* combo = makeCombo(parent, name, {}, place.control);
            for (qsizetype i = 0; i < s.entries.size(); ++i)
                combo->addItem(s.entries[i], s.values.value(i));
            combo->setCurrentIndex(-1);
            label = makeLabel(parent, labelName, caption, place.label, labelTip);
            const SettingId id = s.id;
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, id](int index) { onListSelected(id, index); });
            control = combo;
            break;
        }
        default: {
            QLineEdit* field = makeField(parent, name, traits->maxLength, place.control);
            label = makeLabel(parent, labelName, caption, place.label, labelTip);
            // The frequency is committed when it is left (attachFrequencyEvents).
            if (s.layout->kind != SettingKind::Frequency)
                bindEntryField(field, s.id, s.layout->kind);
            control = field;
            break;
        }
        }
        if (label)
            setCaption(label, control);
        // Every row has its own "Vibrate" or "Music Type": say which row it belongs to.
        if (!row.isEmpty()) {
            control->setAccessibleName(s.caption);
            if (label && musicRow)
                label->setAccessibleName(s.caption);
        }
        if (bound)
            control->setEnabled(!bound->disabledAtStart);
        else if (traits && traits->disabledAtStart)
            control->setEnabled(false);
        m_settingControls[size_t(s.id)] = control;
        m_captionLabels[size_t(s.id)] = label;
    }

    // The reload walks the bound controls in the window's control order: the interlocks
    // that each change runs depend on it.
    for (const BoundField& f : boundFields())
        m_bound.push_back({settingControl(f.setting), &f});

    m_cboDefault = qobject_cast<QComboBox*>(settingControl(S::Range));
    m_txtFreq = qobject_cast<QLineEdit*>(settingControl(S::Frequency));
    m_txtFreq->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cboBaud = qobject_cast<QComboBox*>(settingControl(S::Baud));
    for (int n = 0; n < CapcodeSlots; ++n)
        m_txtAddr[size_t(n)] = qobject_cast<QLineEdit*>(settingControl(S::Capcode1 + 2 * n));
    m_cboORC = qobject_cast<QComboBox*>(settingControl(S::OutOfRange));
    m_cboSLC = qobject_cast<QComboBox*>(settingControl(S::SequentialLock));
    m_chkSave = qobject_cast<QCheckBox*>(settingControl(S::BatterySaving));
    m_txtPass = qobject_cast<QLineEdit*>(settingControl(S::Password));
    m_txtControl = qobject_cast<QLineEdit*>(settingControl(S::PhraseCall));
    for (int p = 0; p < PhraseCount; ++p)
        m_txtPhrase[size_t(p)] = qobject_cast<QLineEdit*>(settingControl(S::Phrase71 + p));
    const SettingId lengths[MusicLenFields] = {
        S::FlashLengthAlert,  S::FlashLengthPowerOn, S::PowerOnMusicTime,  S::BatteryLowMusicTime,
        S::Capcode1MusicTime, S::Capcode2MusicTime,  S::Capcode3MusicTime, S::Capcode4MusicTime};
    for (int i = 0; i < MusicLenFields; ++i)
        m_txtMusicLen[size_t(i)] = qobject_cast<QLineEdit*>(settingControl(lengths[i]));
    const SettingId types[MusicTypeCombos] = {S::PowerOnMusic,  S::BatteryLowMusic,
                                              S::Capcode1Music, S::Capcode2Music,
                                              S::Capcode3Music, S::Capcode4Music};
    for (int c = 0; c < MusicTypeCombos; ++c)
        m_cboMusicType[size_t(c)] = qobject_cast<QComboBox*>(settingControl(types[c]));
    captionLabel(S::Password)->setWordWrap(true);
}

QLabel* Form1::captionLabel(SettingId id) const
{
    return m_captionLabels[size_t(id)];
}

void Form1::setCheckClickHandler(std::function<void(QCheckBox*, const BoundField&)> handler)
{
    m_checkClick = std::move(handler);
}

void Form1::onCheckClicked(QCheckBox* box, const BoundField& field)
{
    if (m_checkClick)
        m_checkClick(box, field);
    else
        genericWrite(box);
}

void Form1::genericWrite(QWidget* control)
{
    for (const BoundControl& b : m_bound) {
        if (b.control != control)
            continue;
        const BoundField& f = *b.field;
        // A music type combo binds its whole byte through its item data instead.
        if (f.kind == FieldKind::ItemData)
            return;
        int value = 0;
        if (auto* box = qobject_cast<QCheckBox*>(control))
            value = box->isChecked() ? 1 : 0;
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            value = combo->currentIndex();
        // A list without a selection has no value to store.
        if (value < 0 || value >= (1 << f.width))
            return;
        m_state.image.set_bits(f.address, f.shift, value, f.width);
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
        apply_range(m_state, index, nullptr);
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
    const PagerImage& image = m_state.image;
    // 1. The bound controls, in table order. Each change runs that control's handler at
    // once, which writes the value back and may apply its interlocks.
    for (const BoundControl& b : m_bound) {
        const BoundField& f = *b.field;
        if (f.kind == FieldKind::ItemData)
            continue;
        const int value = image.get_bits(f.address, f.shift, f.width);
        if (auto* box = qobject_cast<QCheckBox*>(b.control))
            box->setChecked(value != 0);
        else if (auto* combo = qobject_cast<QComboBox*>(b.control))
            combo->setCurrentIndex(value);
    }
    // 2.-4. The timers and battery saving, whose entries are not plain bit fields.
    m_cboSLC->setCurrentIndex(slcEntry(m_state.image));
    m_cboORC->setCurrentIndex(orcEntry(m_state.image));
    m_chkSave->setChecked(saveChecked(m_state.image));
    // 5. The special readers.
    read_freq();
    read_capcode();
    if (m_readers.read_pass)
        m_readers.read_pass();
    if (m_readers.read_baud)
        m_readers.read_baud();
    read_phrase();
    if (m_readers.READ_CONTROL)
        m_readers.READ_CONTROL();
    read_MusicType();
    read_MusicLen();
    // 6.
    m_view.ImageLoaded = false;
    m_view.FreqRefused = false;
    m_reloading = outer;
}

void Form1::read_phrase()
{
    const auto texts = rq517::read_phrase(m_state.image);
    for (size_t p = 0; p < texts.size(); ++p)
        m_txtPhrase[p]->setText(texts[p]);
}

void Form1::read_MusicType()
{
    const auto entries = rq517::read_MusicType(m_state.image);
    for (size_t i = 0; i < entries.size(); ++i)
        m_cboMusicType[i]->setCurrentIndex(entries[i]);
}

void Form1::read_MusicLen()
{
    const auto texts = rq517::read_MusicLen(m_state.image);
    for (size_t i = 0; i < texts.size(); ++i)
        m_txtMusicLen[i]->setText(texts[i]);
}

} // namespace rq517
