// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency field txtFreq and the PLL and channel lines.

#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "settings/settings_table.h"
#include "ui/field_events.h"
#include "ui/form1.h"
#include "ui/value_label.h"
#include "ui/window_session.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace rq517 {

void Form1::read_freq()
{
    showSetting(SettingId::Frequency);
}

void Form1::read_pll()
{
    const PllLine p = pllLine(m_state);
    m_lblPLLR->setValue(p.r);
    m_lblPLLN->setValue(p.n);
    m_lblINCD->setValue(p.incd);
    m_lblMUTL->setValue(p.mutl);
    m_lblCHANNEL->setValue(p.channel);
}

void Form1::commitFrequency()
{
    const QString text = m_txtFreq->text();
    // An empty field keeps the stored frequency.
    const Outcome result =
        text.isEmpty() ? Outcome::done() : m_session->set(SettingId::Frequency, text);
    if (result.ok) {
        if (text.isEmpty())
            m_view.FreqRefused = false;
        else if (m_state.rangeIndex == GpRange)
            m_view.GpFreqText = text; // brought back when the GP range is chosen again
        // The field shows what the stored words give, not what was typed.
        read_freq();
        return;
    }
    // The next command is dropped once, whatever refused the text.
    m_view.FreqRefused = true;
    // Back into the field, whose focus entry empties it for a new try. The message box may
    // leave the window inactive, so the focus may come back only with its activation: that
    // too must empty the field, or the refused text is committed (and refused) again by
    // every later command.
    m_freqEvents->enterAtNextFocus();
    m_messages.message(result.message, MsgIcon::Warning);
    m_txtFreq->setFocus(Qt::OtherFocusReason);
}

void Form1::attachFrequencyEvents()
{
    FieldEvents::Handlers h;
    h.focusIn = [this] { m_txtFreq->clear(); };
    h.keyPress = [this](QKeyEvent* e) {
        if (e->text().isEmpty())
            return false; // Shift, arrows and the like type nothing
        m_view.FreqRefused = false;
        if (FieldEvents::isEnter(e)) {
            focusTabBack();
            return true;
        }
        return false;
    };
    h.keyRelease = [this](QKeyEvent*) {
        const QString text = m_txtFreq->text();
        if (text.isEmpty() || isNumeric(text))
            return;
        m_messages.message("Please insert a decimal numeric!", MsgIcon::Warning);
        read_freq();
    };
    // A paste is the user's new entry, as a typed key is.
    h.pasted = [this] { m_view.FreqRefused = false; };
    h.focusOut = [this] { commitFrequency(); };
    m_freqEvents = FieldEvents::attach(m_txtFreq, h);
}

} // namespace rq517
