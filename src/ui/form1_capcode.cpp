// SPDX-License-Identifier: GPL-3.0-or-later
// The capcode fields txtAddr(0) to txtAddr(3); their enable boxes are bound check boxes.

#include "editor/capcode.h"
#include "ui/form1.h"

#include <QLineEdit>

namespace rq517 {

void Form1::read_capcode()
{
    const auto texts = rq517::read_capcode(m_state.image);
    for (size_t n = 0; n < texts.size(); ++n)
        m_txtAddr[n]->setText(texts[n]);
}

} // namespace rq517
