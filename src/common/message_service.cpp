// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/message_service.h"

namespace rq517 {

MsgAnswer ScriptedMessages::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    // Recorded before whileShown runs, so the hook already finds this box in shown().
    m_shown.push_back({text, icon, buttons});
    if (whileShown)
        whileShown();
    if (!m_answers.empty()) {
        const MsgAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // With the script empty: Yes for YesNo, and Ok for both Ok and OkCancel.
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

QString ScriptedMessages::nextFileName(const QString& folder, const QString& filter)
{
    // Counted, and its folder and filter kept, even when the queue is empty and the dialog
    // cancels.
    ++m_fileDialogs;
    m_lastFolder = folder;
    m_lastFilter = filter;
    if (m_fileNames.empty())
        return {};
    QString p = m_fileNames.front();
    m_fileNames.pop_front();
    return p;
}

QString ScriptedMessages::openFileName(const QString& folder, const QString& filter)
{
    // Open and save dialogs take names from one shared queue, in call order.
    return nextFileName(folder, filter);
}

QString ScriptedMessages::saveFileName(const QString& folder, const QString& filter)
{
    return nextFileName(folder, filter);
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const auto& s : m_shown)
        out << s.text;
    return out;
}

} // namespace rq517
