// SPDX-License-Identifier: GPL-3.0-or-later
// The interlocks' controls over the window's check boxes and lists, by setting: every check
// box click goes through the session's click handling, which also writes the box's bit.

#include "editor/alert_rows.h"
#include "ui/form1.h"
#include "ui/window_session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace rq517 {

namespace {

// Setting a check box or list from here emits its change signal on a direct connection,
// so the nested handler has run to its end when the setter returns, as the interlocks
// expect.
class WidgetAlertControls : public AlertControls {
public:
    explicit WidgetAlertControls(const Form1& form) : m_form(form) {}

    bool isChecked(SettingId box) const override
    {
        const auto* b = qobject_cast<QCheckBox*>(m_form.settingControl(box));
        return b && b->isChecked();
    }
    void setChecked(SettingId box, bool checked) override
    {
        if (auto* b = qobject_cast<QCheckBox*>(m_form.settingControl(box)))
            b->setChecked(checked);
    }
    void setEnabled(SettingId id, bool enabled) override
    {
        m_form.settingControl(id)->setEnabled(enabled);
        // A phrase's label is greyed with its field; the other fields keep theirs.
        if (settingLayout(id).kind == SettingKind::Phrase)
            m_form.captionLabel(id)->setEnabled(enabled);
    }
    void selectEntry(SettingId list, int entry) override
    {
        if (auto* combo = qobject_cast<QComboBox*>(m_form.settingControl(list)))
            combo->setCurrentIndex(entry);
    }

private:
    const Form1& m_form;
};

} // namespace

void Form1::installAlertRows()
{
    m_alertControls = std::make_unique<WidgetAlertControls>(*this);
}

} // namespace rq517
