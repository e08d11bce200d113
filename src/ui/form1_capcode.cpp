// The capcode fields txtAddr(0) to txtAddr(3); their enable boxes are bound check boxes.

#include "editor/capcode.h"
#include "ui/field_events.h"
#include "ui/form1.h"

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
        QLineEdit* field = m_txtAddr[size_t(n)];
        FieldEvents::Handlers h;
        h.focusIn = [field] { field->clear(); };
        h.keyPress = [this](QKeyEvent* e) {
            if (!FieldEvents::isEnter(e))
                return false;
            focusTabBack();
            return true;
        };
        // The image follows the typing: every released key stores what the field holds.
        h.keyRelease = [this, field, n](QKeyEvent*) {
            const EntryResult r = capcodeKeyRelease(m_state.image, n, field->text());
            if (!r.isRefused())
                return;
            m_messages.message(r.message, MsgIcon::Warning);
            read_capcode();
        };
        h.focusOut = [this] { read_capcode(); };
        FieldEvents::attach(field, h);
    }
}

} // namespace rq517
