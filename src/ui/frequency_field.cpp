// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frequency_field.h"

#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "settings/edit_session.h"
#include "ui/field_events.h"
#include "ui/setting_pages.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace rq517 {

FrequencyField::FrequencyField(SettingPages& pages, EditSession& session, PagerState& state,
                               WindowState& view, MessageService& messages,
                               std::function<void()> leaveField)
    : m_pages(pages), m_session(session), m_state(state), m_view(view), m_messages(messages),
      m_field(pages.frequencyField())
{
    FieldEvents::Handlers h;
    h.focusIn = [this] { m_field->clear(); };
    h.keyPress = [this, leave = std::move(leaveField)](QKeyEvent* e) {
        if (e->text().isEmpty())
            return false; // Shift, arrows and the like type nothing
        m_view.FreqRefused = false;
        if (FieldEvents::isEnter(e)) {
            leave();
            return true;
        }
        return false;
    };
    h.keyRelease = [this](QKeyEvent*) {
        const QString text = m_field->text();
        if (text.isEmpty() || isNumeric(text))
            return;
        m_messages.message("Please insert a decimal numeric!", MsgIcon::Warning);
        show();
    };
    // A paste is the user's new entry, as a typed key is.
    h.pasted = [this] { m_view.FreqRefused = false; };
    h.focusOut = [this] { commit(); };
    m_events = FieldEvents::attach(m_field, h);
}

void FrequencyField::show()
{
    m_pages.show(SettingId::Frequency);
}

void FrequencyField::commit()
{
    const QString text = m_field->text();
    // An empty field keeps the stored frequency.
    const Outcome result =
        text.isEmpty() ? Outcome::done() : m_session.set(SettingId::Frequency, text);
    if (result.ok) {
        if (text.isEmpty())
            m_view.FreqRefused = false;
        else if (m_state.rangeIndex == GpRange)
            m_view.GpFreqText = text; // brought back when the GP range is chosen again
        // The field shows what the stored words give, not what was typed.
        show();
        return;
    }
    // The next command is dropped once, whatever refused the text.
    m_view.FreqRefused = true;
    // Back into the field, whose focus entry empties it for a new try. The message box may
    // leave the window inactive, so the focus may come back only with its activation: that
    // too must empty the field, or the refused text is committed (and refused) again by
    // every later command.
    m_events->enterAtNextFocus();
    m_messages.message(result.message, MsgIcon::Warning);
    m_field->setFocus(Qt::OtherFocusReason);
}

bool FrequencyField::takeRefusal()
{
    if (!m_view.FreqRefused || m_field->window()->focusWidget() != m_field)
        return false;
    m_view.FreqRefused = false;
    return true;
}

} // namespace rq517
