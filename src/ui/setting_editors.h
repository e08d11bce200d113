// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "editor/alert_rows.h"
#include "image/pager_state.h"
#include "image/setting_layout.h"
#include "ui/window_state.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace rq517 {

class EditSession;
class SettingPages;

// The interlocks' controls over the pages' check boxes and lists, by setting. Setting a
// check box or list from here emits its change signal on a direct connection, so the nested
// handler has run to its end when the setter returns, as the interlocks expect.
class PageAlertControls : public AlertControls {
public:
    explicit PageAlertControls(const SettingPages& pages) : m_pages(pages) {}

    bool isChecked(SettingId box) const override;
    void setChecked(SettingId box, bool checked) override;
    void setEnabled(SettingId id, bool enabled) override;
    void selectEntry(SettingId list, int entry) override;

private:
    const SettingPages& m_pages;
};

// What a change of a setting's control does: every click, choice and typed entry goes
// through the edit session, and a refusal is shown and undone by showing the setting from
// the image again. The frequency field has its own editor (FrequencyField).
class SettingEditors : public QObject {
public:
    // leaveField moves the focus out of a field being edited, which commits its entry.
    SettingEditors(SettingPages& pages, EditSession& session, PagerState& state, WindowState& view,
                   MessageService& messages, std::function<void()> leaveField);

    // Reloads every control from the image, then clears ImageLoaded and FreqRefused.
    void reloadAll();
    // The session's reload: the range list follows the image, then reloadAll.
    void reloadWithRange();
    // The generic write of a check box or list coded by its row.
    void genericWrite(QWidget* control);
    // Replaces the click handling of a check box (the session's interlocks), for tests.
    void setCheckClickHandler(std::function<void(QCheckBox*, SettingId)> handler);

private:
    void onCheckClicked(QCheckBox* box, SettingId id);
    void onListSelected(SettingId id, int index);
    void onRangeSelected(int index);
    // A field whose every released key stores its whole text: emptied when entered, left
    // with Enter (but for the phrase-call code), and shown from the image again when left
    // or when its entry is refused.
    void bindEntryField(QLineEdit* field, SettingId id, SettingKind kind);
    void commitEntry(SettingId id, const QString& text);
    void showEntry(SettingId id);

    SettingPages& m_pages;
    EditSession& m_session;
    PagerState& m_state;
    WindowState& m_view;
    MessageService& m_messages;
    std::function<void()> m_leaveField;
    std::function<void(QCheckBox*, SettingId)> m_checkClick;
    bool m_reloading = false;
};

} // namespace rq517
