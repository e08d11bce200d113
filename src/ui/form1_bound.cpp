// The bound check boxes and combo boxes: made from the table of bound fields, written on
// every change, reloaded by init_ctl. Also the range list's handler.

#include "editor/music.h"
#include "editor/phrase.h"
#include "editor/timers.h"
#include "image/band_defaults.h"
#include "ui/controls.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace rq517 {

namespace {

QString text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

struct Tip {
    std::string_view name;
    const char* text;
};
// Tool tips of bound controls, and of the caption labels of bound combo boxes.
constexpr Tip ControlTips[] = {
    {"chkCtl_10", "Enable or disable the 1st Capcode( address )"},
    {"chkCtl_11", "Enable or disable the 2nd Capcode( address )"},
    {"chkCtl_12", "Enable or disable the 3rd Capcode( address )"},
    {"chkCtl_13", "Enable or disable the 4th Capcode( address )"},
    {"chkCtl_5", "Enable to use air command to disable to receive message"},
    {"chkCtl_4", "Enable to use air command to modify eeprom"},
};
constexpr Tip LabelTips[] = {
    {"cboCtl_1",
     "The pager emits an alert when it enters a low-battery contion for the selected time"},
};

QString tipFor(std::span<const Tip> tips, std::string_view name)
{
    for (const Tip& t : tips)
        if (t.name == name)
            return t.text;
    return {};
}

// cboMusicType_3 -> 3
int arrayIndex(std::string_view name)
{
    return text(name.substr(name.rfind('_') + 1)).toInt();
}

} // namespace

QGroupBox* Form1::frame(std::string_view caption) const
{
    for (const auto& [c, box] : m_frames)
        if (c == text(caption))
            return box;
    return nullptr;
}

void Form1::buildBoundControls()
{
    for (const BoundField& f : boundFields()) {
        QGroupBox* parent = frame(f.frame);
        Q_ASSERT(parent);
        const layout::Placement place = layout::boundPlacement(f);
        const QString name = text(f.objectName);
        QWidget* control = nullptr;
        if (f.kind == FieldKind::Chk) {
            QCheckBox* box = makeCheck(parent, name, text(f.caption), place.control,
                                       tipFor(ControlTips, f.objectName));
            connect(box, &QCheckBox::toggled, this, [this, box, &f] { onCheckClicked(box, f); });
            if (!f.row.empty())
                box->setAccessibleName(text(f.row) + " " + text(f.caption));
            control = box;
        } else {
            QComboBox* combo = nullptr;
            if (f.kind == FieldKind::ItemData) {
                const int i = arrayIndex(f.objectName);
                combo = makeCombo(parent, name, {}, place.control);
                for (const MusicEntry& e : musicTypeEntries(i))
                    combo->addItem(e.text, int(e.code));
                combo->setCurrentIndex(-1);
                combo->setAccessibleName(text(f.row) + " " + text(f.caption));
                m_cboMusicType[size_t(i)] = combo;
            } else {
                QStringList entries;
                for (std::string_view e : f.entries)
                    entries << text(e);
                combo = makeCombo(parent, name, entries, place.control);
                connect(combo, &QComboBox::currentIndexChanged, this,
                        [this, combo] { genericWrite(combo); });
            }
            QLabel* label = makeLabel(parent, "lbl" + name, text(f.caption), place.label,
                                      tipFor(LabelTips, f.objectName));
            setCaption(label, combo);
            // Every row has its own "Music Type": say which row it belongs to.
            if (!f.row.empty())
                label->setAccessibleName(combo->accessibleName());
            control = combo;
        }
        control->setEnabled(!f.disabledAtStart);
        m_bound.push_back({control, &f});
    }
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

void Form1::init_ctl()
{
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
    m_state.ImageLoaded = false;
    m_state.FreqRefused = false;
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

void Form1::onRangeSelected(int index)
{
    QString freqText;
    if (!apply_range(m_state, index, &freqText))
        return; // a loaded image chose its range itself
    if (index < 0 || index >= RangeCount) {
        init_ctl();
        return;
    }
    m_txtFreq->setText(freqText);
    commitFrequency();
    init_ctl();
}

} // namespace rq517
