// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"

class QWidget;

namespace rq517 {

// The message service of the window programs: modal message boxes titled "RQ517" and the
// platform's file dialogs.
class QtMessages : public MessageService {
public:
    MsgAnswer message(const QString& text, MsgIcon icon = MsgIcon::None,
                      MsgButtons buttons = MsgButtons::Ok) override;
    // Returns the name chosen whether or not such a file exists.
    QString openFileName(const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& folder, const QString& filter) override;

    // "Table files (*.tbl)|*.tbl" (description and pattern pairs) in Qt's form
    // "Table files (*.tbl)"; a filter already in Qt's form is kept.
    static QString qtFilter(const QString& filter);

private:
    static QWidget* dialogParent();
};

} // namespace rq517
