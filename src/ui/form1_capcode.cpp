// The capcode fields txtAddr(0) to txtAddr(3); their enable boxes are bound check boxes.

#include "editor/capcode.h"
#include "ui/field_events.h"
#include "ui/form1.h"
#include "ui/window_session.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace rq517 {

void Form1::read_capcode()
{
    const auto texts = rq517::read_capcode(m_state.image);
    for (size_t n = 0; n < texts.size(); ++n)
        m_txtAddr[n]->setText(texts[n]);
}

void Form1::attachCapcodeEvents()
{
    for (int n = 0; n < CapcodeSlots; ++n) {
        // The image follows the typing: every released key stores what the field holds.
        attachEntryField(m_txtAddr[size_t(n)], SettingId::Capcode1 + 2 * n,
                         [this] { read_capcode(); });
    }
}

void Form1::commitEntry(SettingId id, const QString& text, const std::function<void()>& reload)
{
    if (text.isEmpty())
        return;
    const Outcome r = m_session->set(id, text);
    if (r.ok)
        return;
    m_messages.message(r.message, MsgIcon::Warning);
    reload();
}

void Form1::attachEntryField(QLineEdit* field, SettingId id, std::function<void()> reload)
{
    FieldEvents::Handlers h;
    h.focusIn = [field] { field->clear(); };
    h.keyPress = [this](QKeyEvent* e) {
        if (!FieldEvents::isEnter(e))
            return false;
        focusTabBack();
        return true;
    };
    h.keyRelease = [this, field, id, reload](QKeyEvent*) {
        commitEntry(id, field->text(), reload);
    };
    h.focusOut = reload;
    FieldEvents::attach(field, h);
}

} // namespace rq517
