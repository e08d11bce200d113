// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_state.h"
#include "image/setting_layout.h"

#include <QObject>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace rq517 {

class ValueLabel;

// The three pages of the main window, built from the settings table: their frames, one
// control per setting at its row's place with its caption, the captions and lines around
// them, the auto-increase boxes and the PLL and channel lines. The pages only show the
// image; what a change of a control does is the setting editors' business.
class SettingPages : public QObject {
    Q_OBJECT
public:
    static constexpr int PageCount = 3;

    // Builds the pages on the window's background; they show the given state.
    SettingPages(QWidget* tabBack, const PagerState& state);

    QWidget* page(int p) const { return m_pages[size_t(p)]; }
    const std::array<QWidget*, PageCount>& pages() const { return m_pages; }
    QGroupBox* frame(Frame id) const { return m_frames[size_t(id)]; }
    // The control of a setting (a check box, a list or a text field) and its caption label
    // (none for a check box).
    QWidget* settingControl(SettingId id) const { return m_settingControls[size_t(id)]; }
    QLabel* captionLabel(SettingId id) const { return m_captionLabels[size_t(id)]; }
    QLineEdit* frequencyField() const;
    QComboBox* rangeList() const;
    QCheckBox* savingBox() const;

    // The capcode increase step list: 1 or 8.
    int increaseStep() const { return m_increaseStep; }
    void resetIncreaseStep();

    // Shows a setting in its control; a change runs the control's handler. The frequency
    // brings its PLL line along.
    void show(SettingId id);
    void showPll();
    void showCapcodes();
    void showPhrases();
    void showMusicTypes();
    void showMusicTimes();

    // Tab moves through each page in reading order.
    void orderFocusChain();

signals:
    // "1st Capcode Auto Increase" (slot 0) or "2rd Capcode Auto Increase" (slot 1) changed.
    void autoIncreaseChanged(int slot, bool on);
    void increaseStepChanged(int step);
    // "Calculate..." was pressed.
    void calculatorRequested();

private:
    void buildCodePage();
    void buildAlertPage();
    void buildMusicPage();
    void buildSettingControls();

    const PagerState& m_state;
    int m_increaseStep = 1;
    std::array<QWidget*, PageCount> m_pages{};
    std::array<QGroupBox*, FrameCount> m_frames{};
    std::array<QWidget*, SettingCount> m_settingControls{};
    std::array<QLabel*, SettingCount> m_captionLabels{};
    QComboBox* m_cboIncrease = nullptr;
    ValueLabel* m_lblPLLR = nullptr;
    ValueLabel* m_lblPLLN = nullptr;
    ValueLabel* m_lblINCD = nullptr;
    ValueLabel* m_lblMUTL = nullptr;
    ValueLabel* m_lblCHANNEL = nullptr;
};

} // namespace rq517
