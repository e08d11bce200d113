// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace rq517 {

// A modal dialog that is open, such as the progress window, is preferred as the parent so the box
// stays above it; with neither a modal nor an active window the parent is null and the box is a
// window of its own.
QWidget* QtMessages::dialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

MsgAnswer QtMessages::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle("RQ517");
    box.setText(text);
    switch (icon) {
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // Only Cancel, Yes and No are told apart; every other result, including closing an Ok-only
    // box, comes back as Ok.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Ok;
    }
}

// Turns "description|patterns" pairs into Qt's ";;" list. "Table files (*.tbl)|*.tbl" keeps its
// description as it is, while "Text|*.txt;*.log" becomes "Text (*.txt *.log)"; an unpaired last
// part is dropped, and a filter without '|' is taken as already in Qt's form.
QString QtMessages::qtFilter(const QString& filter)
{
    if (!filter.contains('|'))
        return filter;
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        if (!description.contains('('))
            description += " (" + patterns + ")";
        out << description;
    }
    return out.join(";;");
}

QString QtMessages::openFileName(const QString& folder, const QString& filter)
{
    // The dialog takes any name: a missing file is the Open command's to report, with its
    // own message, before it shows the dialog again. Qt's own dialog on every platform, as
    // a native one may check existence itself.
    QFileDialog dialog(dialogParent(), QString(), folder, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets the dialog accept a name that does not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtMessages::saveFileName(const QString& folder, const QString& filter)
{
    // The Save As command asks its own overwrite question.
    return QFileDialog::getSaveFileName(dialogParent(), QString(), folder, qtFilter(filter),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace rq517
