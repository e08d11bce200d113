#pragma once

#include "common/message_service.h"
#include "editor/alert_rows.h"
#include "image/pager_state.h"
#include "image/table_file.h"

#include <QString>
#include <optional>

namespace rq517::cli {

// Forwards the boxes to another service, except while a reload runs: the questions that
// the interlocks ask then are about the file's own bits, not about anything asked on the
// command line, so they get the window's first answer (OK) without a word.
class ReloadAwareMessages : public MessageService {
public:
    explicit ReloadAwareMessages(MessageService& target) : m_target(target) {}

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    QString openFileName(const QString& f, const QString& x) override
    {
        return m_target.openFileName(f, x);
    }
    QString saveFileName(const QString& f, const QString& x) override
    {
        return m_target.saveFileName(f, x);
    }

    bool quiet = false;

private:
    MessageService& m_target;
};

// The program's image and its check boxes without the window: it starts as the program
// does (the start-up image with its range reaction and control reload), and opening a
// file then replaces the image and reloads the controls the way the window's Open does,
// interlocks included.
class EditSession {
public:
    explicit EditSession(MessageService& messages);
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Open of a table file named by a command-line argument (see nativeName); false with
    // the reason in error when it cannot be read.
    bool open(const QString& path, QString* error);
    // The same for content already read.
    void load(const TableContent& content);
    // The part of init_ctl that can change the image: the check boxes, battery saving
    // and the music types; then the frequency display, which re-derives the channel step.
    void reload();

    bool save(const QString& path, QString* error) const;

    // True when the last open changed the image: the reload settles conflicting alert bits
    // and rewrites a ticked battery-saving byte as 14, as the window does.
    bool settledOnOpen = false;

    PagerState state;
    ReloadAwareMessages messages;
    HeadlessControls controls;
    // chkSave, whose click handling rewrites its byte whenever it changes.
    bool saveTicked = false;
};

// A table file as the window's Open leaves it, without the control reload: the image,
// the range and multiplier, the channel step from the words. For showing a file.
std::optional<PagerState> openWithoutReload(const QString& path, QString* error);

// A table file named by a command-line argument, read or refused with the note to print.
std::optional<TableContent> readTable(const QString& path, QString* error);

// The text of a table-file failure, for the command line's own note.
QString tableErrorText(const QString& path, TableError error, const QString& reason);

// Saves a table file named by a command-line argument; error gets the note to print.
bool saveTable(const QString& path, const PagerImage& image, quint8 rangeIndex, quint8 multiplier,
               QString* error);

} // namespace rq517::cli
