// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"

#include <QDialog>
#include <functional>

class QLineEdit;

namespace rq517 {

class EditSession;

// The calculator of a series start address: 1st address + count x step, applied as the
// 1st capcode.
class FrmCaculate : public QDialog {
    Q_OBJECT
public:
    // firstCapcodeText: the main window's txtAddr(0). setFirstCapcodeText puts the applied
    // result into that field; the session stores it as the 1st capcode.
    FrmCaculate(EditSession& session, int increaseStep, const QString& firstCapcodeText,
                MessageService& messages, std::function<void(const QString&)> setFirstCapcodeText,
                QWidget* parent = nullptr);

    void calculate();
    void apply();

protected:
    // The calculator opens in the middle of the screen, not of the main window.
    void showEvent(QShowEvent* event) override;

private:
    EditSession& m_session;
    int m_step;
    MessageService& m_messages;
    std::function<void(const QString&)> m_setFirst;
    QLineEdit* m_txtAddr;
    QLineEdit* m_text1;
    QLineEdit* m_txtResult;
};

} // namespace rq517
