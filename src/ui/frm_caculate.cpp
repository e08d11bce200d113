// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_caculate.h"

#include "operations/series.h"
#include "settings/edit_session.h"
#include "ui/controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace rq517 {

namespace {
// Tooltip for the two address rows' labels; the increase count row gets none.
const char* kAddressTip = "Please input 1st Capcode( 7 Dec digits between 8 and 2097151 )";

QLineEdit* field(QWidget* parent, const char* name, int maxLength, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    // A result longer than the field must show whole, or Apply would judge a cut number.
    limitTypedLength(e, maxLength);
    return e;
}
} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without a close button, so the
// dialog is left through Cancel, Escape (reject) or a successful Apply.
FrmCaculate::FrmCaculate(EditSession& session, int increaseStep, const QString& firstCapcodeText,
                         MessageService& messages,
                         std::function<void(const QString&)> setFirstCapcodeText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_session(session), m_step(increaseStep), m_messages(messages),
      m_setFirst(std::move(setFirstCapcodeText))
{
    setObjectName("frmCaculate");
    setModal(true);
    setWindowTitle("Caculate Auto Increase " + QString::number(increaseStep));

    // Both address fields take up to 7 typed characters and the count up to 5. The result starts
    // as the given first capcode, so Apply without Calculate re-applies that value.
    m_txtAddr = field(this, "txtAddr", 7, firstCapcodeText);
    m_text1 = field(this, "Text1", 5, "0");
    m_txtResult = field(this, "txtResult", 7, firstCapcodeText);
    m_txtResult->setReadOnly(true);

    auto* grid = new QGridLayout(this);
    const struct {
        const char* caption;
        QLineEdit* edit;
        bool tip;
    } rows[] = {{"1st Decimal Address", m_txtAddr, true},
                {"Increase No.", m_text1, false},
                {"Result Address", m_txtResult, true}};
    int r = 0;
    // Each caption becomes its field's buddy label, and r ends at 3, the row the buttons go on.
    for (const auto& row : rows) {
        auto* label = new QLabel(row.caption, this);
        label->setBuddy(row.edit);
        if (row.tip)
            label->setToolTip(kAddressTip);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.edit, r, 1);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (FrmCaculate::*slot)();
    } cmds[] = {{"Command1", "Calculate", &FrmCaculate::calculate},
                {"Command2", "Apply", &FrmCaculate::apply},
                {"Command3", "Cancel", nullptr}};
    for (const auto& c : cmds) {
        auto* b = new QPushButton(c.caption, this);
        b->setObjectName(c.name);
        // With autoDefault off on every button, Return in a field presses none of them.
        b->setAutoDefault(false);
        // Cancel has no slot of its own and closes the dialog through reject().
        if (c.slot)
            connect(b, &QPushButton::clicked, this, c.slot);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, r, 0, 1, 2);
}

void FrmCaculate::calculate()
{
    const CalcResult r = calculateAddress(m_txtAddr->text(), m_text1->text(), m_step);
    // On failure, focusField picks the field to correct: 0 the address, anything else the count.
    if (!r.result) {
        m_messages.message(r.message, MsgIcon::Warning);
        (r.focusField == 0 ? m_txtAddr : m_text1)->setFocus();
        return;
    }
    // The result is only shown; nothing is stored until Apply.
    m_txtResult->setText(*r.result);
}

void FrmCaculate::apply()
{
    QString message;
    const auto v = applyResult(m_txtResult->text(), &message);
    if (!v) {
        m_messages.message(message, MsgIcon::Warning);
        m_txtAddr->setFocus();
        return;
    }
    // The main window's field is updated before the session stores the value; the callback may be
    // empty.
    if (m_setFirst)
        m_setFirst(m_txtResult->text());
    // The result is a whole number inside the capcode's range: the session stores it.
    m_session.set(SettingId::Capcode1, QString::number(*v));
    accept();
}

void FrmCaculate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // screen() can be null, in which case the dialog stays where Qt placed it. Centring
    // frameGeometry counts the title bar.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace rq517
