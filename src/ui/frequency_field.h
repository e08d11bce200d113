// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "image/pager_state.h"
#include "ui/window_state.h"

#include <QObject>
#include <functional>

class QLineEdit;

namespace rq517 {

class EditSession;
class FieldEvents;
class SettingPages;

// The frequency field txtFreq: emptied when entered, checked at every key, committed when
// left. A refused entry takes the focus back and drops the next command once.
class FrequencyField : public QObject {
public:
    // leaveField moves the focus out of the field, which commits it.
    FrequencyField(SettingPages& pages, EditSession& session, PagerState& state, WindowState& view,
                   MessageService& messages, std::function<void()> leaveField);

    // The field's lost-focus handler, also run by the range handler.
    void commit();
    // Shows the frequency from the image, with its PLL line.
    void show();
    // True, once, when the last commit refused its entry and the focus went back to the
    // field: the command that made it leave the field is the one the refusal drops.
    bool takeRefusal();

private:
    SettingPages& m_pages;
    EditSession& m_session;
    PagerState& m_state;
    WindowState& m_view;
    MessageService& m_messages;
    QLineEdit* m_field;
    FieldEvents* m_events = nullptr;
};

} // namespace rq517
