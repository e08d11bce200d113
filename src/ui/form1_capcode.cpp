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
        // The image follows the typing: every released key stores what the field holds.
        attachEntryField(
            m_txtAddr[size_t(n)],
            [n](PagerImage& image, const QString& text) {
                return capcodeKeyRelease(image, n, text);
            },
            [this] { read_capcode(); });
    }
}

void Form1::attachEntryField(QLineEdit* field,
                             std::function<EntryResult(PagerImage&, const QString&)> store,
                             std::function<void()> reload)
{
    FieldEvents::Handlers h;
    h.focusIn = [field] { field->clear(); };
    h.keyPress = [this](QKeyEvent* e) {
        if (!FieldEvents::isEnter(e))
            return false;
        focusTabBack();
        return true;
    };
    h.keyRelease = [this, field, store, reload](QKeyEvent*) {
        const EntryResult r = store(m_state.image, field->text());
        if (!r.isRefused())
            return;
        m_messages.message(r.message, MsgIcon::Warning);
        reload();
    };
    h.focusOut = reload;
    FieldEvents::attach(field, h);
}

} // namespace rq517
