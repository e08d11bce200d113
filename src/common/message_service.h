// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace rq517 {

enum class MsgIcon { None, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Every message box and file dialog of the program goes through this one service, so
// the widgets' implementation can be swapped for a scripted one in tests and the
// command line can print to standard error instead. Boxes are titled "RQ517".
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgAnswer message(const QString& text, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // An empty result means the dialog was cancelled.
    virtual QString openFileName(const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& folder, const QString& filter) = 0;
};

// Records every box and answers from a script; with the script empty it answers the
// first button (OK or Yes) and cancels file dialogs.
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
    };

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    QString openFileName(const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& folder, const QString& filter) override;

    void queueAnswer(MsgAnswer a) { m_answers.push_back(a); }
    // Runs while each box is "shown", before it is answered: a test can take the window
    // activation away as a real modal box does.
    std::function<void()> whileShown;
    void queueFileName(const QString& path) { m_fileNames.push_back(path); }

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    int fileDialogs() const { return m_fileDialogs; }
    QString lastFilter() const { return m_lastFilter; }
    QString lastFolder() const { return m_lastFolder; }
    void clear() { m_shown.clear(); }

private:
    QString nextFileName(const QString& folder, const QString& filter);
    std::vector<Shown> m_shown;
    std::deque<MsgAnswer> m_answers;
    std::deque<QString> m_fileNames;
    int m_fileDialogs = 0;
    QString m_lastFilter;
    QString m_lastFolder;
};

} // namespace rq517
