// SPDX-License-Identifier: GPL-3.0-or-later
// The alert-row interlocks over the window's check boxes and combos: every bound check box
// click goes through chkCtlClicked, which also writes the box's own bit.

#include "editor/alert_rows.h"
#include "editor/phrase.h"
#include "ui/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <map>

namespace rq517 {

namespace {

constexpr int CapcodeRows = 4;
constexpr int RowBoxes = 5;

// chkCtl_100 -> 100; -1 for a name outside the array.
int boxIndex(std::string_view objectName)
{
    constexpr std::string_view prefix = "chkCtl_";
    if (!objectName.starts_with(prefix))
        return -1;
    bool ok = false;
    const int index = QString::fromLatin1(objectName.substr(prefix.size())).toInt(&ok);
    return ok ? index : -1;
}

// Setting a check box or combo from here emits its change signal on a direct connection,
// so the nested handler has run to its end when the setter returns, as the interlocks
// expect.
class WidgetAlertControls : public AlertControls {
public:
    std::map<int, QCheckBox*> boxes;
    std::array<QWidget*, 2 * PhraseCount> phraseWidgets{};
    std::array<QLineEdit*, 8> musicLen{};
    std::array<QComboBox*, 6> musicType{};

    bool isChecked(int box) const override
    {
        const auto it = boxes.find(box);
        return it != boxes.end() && it->second->isChecked();
    }
    void setChecked(int box, bool checked) override
    {
        if (const auto it = boxes.find(box); it != boxes.end())
            it->second->setChecked(checked);
    }
    void setPhraseFieldsEnabled(bool enabled) override
    {
        for (QWidget* w : phraseWidgets)
            w->setEnabled(enabled);
    }
    void setCapcodeRowEnabled(int k, bool enabled) override
    {
        musicLen[size_t(k + 4)]->setEnabled(enabled);
        for (int j = 0; j < RowBoxes; ++j)
            setBoxEnabled(alertBoxIndex(k, j), enabled);
    }
    void setMusicTypeEnabled(int combo, bool enabled) override
    {
        musicType[size_t(combo)]->setEnabled(enabled);
    }
    void selectMusicType(int combo, int entry) override
    {
        musicType[size_t(combo)]->setCurrentIndex(entry);
    }

private:
    void setBoxEnabled(int box, bool enabled)
    {
        if (const auto it = boxes.find(box); it != boxes.end())
            it->second->setEnabled(enabled);
    }
};

} // namespace

void Form1::installAlertRows()
{
    auto controls = std::make_unique<WidgetAlertControls>();
    for (const BoundControl& b : m_bound) {
        const int index = boxIndex(b.field->objectName);
        if (auto* box = qobject_cast<QCheckBox*>(b.control); box && index >= 0)
            controls->boxes[index] = box;
    }
    for (int p = 0; p < PhraseCount; ++p) {
        controls->phraseWidgets[size_t(p)] = m_txtPhrase[size_t(p)];
        controls->phraseWidgets[size_t(PhraseCount + p)] = captionLabel(SettingId::Phrase71 + p);
    }
    controls->musicLen = m_txtMusicLen;
    controls->musicType = m_cboMusicType;
    Q_ASSERT(controls->boxes.size() >= size_t(CapcodeRows * RowBoxes));
    m_alertControls = std::move(controls);

    setCheckClickHandler([this](QCheckBox* box, const BoundField& field) {
        const int index = boxIndex(field.objectName);
        if (index < 0) {
            genericWrite(box);
            return;
        }
        chkCtlClicked(m_state.image, *m_alertControls, m_messages, index);
    });
}

} // namespace rq517
