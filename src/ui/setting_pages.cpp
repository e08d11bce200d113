// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/setting_pages.h"

#include "editor/capcode.h"
#include "editor/music.h"
#include "settings/settings_table.h"
#include "ui/control_names.h"
#include "ui/controls.h"
#include "ui/form1_layout.h"
#include "ui/twips.h"
#include "ui/value_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <tuple>
#include <vector>

namespace rq517 {

namespace {

using S = SettingId;

// A caption "Row: Text" names a control in a row captioned Row (the rows of the music
// frame, the flash lengths); the control or its label shows Text.
std::pair<QString, QString> splitRow(const QString& caption)
{
    // Splits at the first ": " and keeps the colon on the row part: "A: B" finds the colon at 1,
    // so the row is "A:" (left 2) and the text is "B" (from 3).
    const qsizetype colon = caption.indexOf(": ");
    // Without the separator the row is empty and the whole caption is the control's text.
    if (colon < 0)
        return {{}, caption};
    return {caption.left(colon + 1), caption.mid(colon + 2)};
}

bool isMusicRow(const QString& row)
{
    // The row still ends in its colon, so it matches only those MusicRows entries written the same
    // way, colon included.
    const std::string r = row.toStdString();
    return std::find(layout::MusicRows.begin(), layout::MusicRows.end(), r) !=
           layout::MusicRows.end();
}

} // namespace

SettingPages::SettingPages(QWidget* tabBack, const PagerState& state) : m_state(state)
{
    // Indexed by page number, so each array needs one entry per page (PageCount).
    static constexpr const char* Names[] = {"picSet1", "picSet2", "picSet3"};
    static constexpr const char* Captions[] = {"Code and Features", "Alert and Phase",
                                               "Music and Tone"};
    for (int p = 0; p < PageCount; ++p) {
        auto* page = new QWidget(tabBack);
        page->setObjectName(Names[p]);
        page->setAccessibleName(Captions[p]);
        const QRect r = layout::Page;
        // Every page gets the same rectangle from layout::Page, given in twips and converted by
        // twipsRect.
        page->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
        setPaletteColors(page, PageGrey, Qt::black);
        m_pages[size_t(p)] = page;
    }
    // The frames must exist before the build steps below, which find their parents through
    // frame(). m_frames is indexed by the frame's id, not by its place in layout::Frames.
    for (const layout::FrameLayout& f : layout::Frames)
        m_frames[size_t(f.id)] =
            makeFrame(m_pages[size_t(f.page)], latin1(f.objectName), latin1(f.caption), f.rect);
    buildCodePage();
    buildAlertPage();
    buildMusicPage();
    // The setting controls come last; frequencyField() and captionLabel() work only once
    // m_settingControls is filled.
    buildSettingControls();
}

// The settings' own controls come from the settings table (buildSettingControls); the
// pages hold what is around them.
void SettingPages::buildCodePage()
{
    using layout::rowTop;
    const int h = layout::RowHeight;
    QWidget* page = m_pages[0];

    makeLabel(frame(Frame::Frequency), "lblHz", "0Hz", QRect(3990, rowTop(1), 540, h));

    QGroupBox* autoInc = frame(Frame::AutoIncrease);
    // Both boxes share a width; slot 0 sits at top 540 with the step list beside it at the same
    // top, and slot 1 sits lower, at 1260.
    for (int slot = 0; slot < 2; ++slot) {
        static constexpr const char* Names[] = {"optAuto1", "optAuto2"};
        static constexpr const char* Captions[] = {"1st Capcode Auto Increase",
                                                   "2rd Capcode Auto Increase"};
        static constexpr const char* Tips[] = {"1st capcode always increments by one after writed",
                                               "2nd capcode always increments by one after writed"};
        QCheckBox* box = makeCheck(autoInc, Names[slot], Captions[slot],
                                   QRect(150, slot == 0 ? 540 : 1260, 3060, h), Tips[slot]);
        connect(box, &QCheckBox::toggled, this,
                [this, slot](bool on) { emit autoIncreaseChanged(slot, on); });
        if (slot == 0) {
            m_cboIncrease = makeCombo(autoInc, "cboIncrease", {"1", "8"}, QRect(3270, 540, 960, h));
            m_cboIncrease->setAccessibleName("Capcode increase step");
        }
    }
    // Index 0 means a step of 1, and any other index means 8. This is connected after the list is
    // made, so m_increaseStep keeps its initial 1 until the user or resetIncreaseStep changes the
    // selection.
    connect(m_cboIncrease, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_increaseStep = index == 0 ? 1 : 8;
        emit increaseStepChanged(m_increaseStep);
    });

    auto* calculate = new QPushButton("Calculate...", frame(Frame::Capcode));
    calculate->setObjectName("Command1");
    calculate->setGeometry(twipsRect(7050, rowTop(0), 1860, 450));
    connect(calculate, &QPushButton::clicked, this, &SettingPages::calculatorRequested);

    // The PLL and channel strips at the bottom of the page.
    auto* pll = new QFrame(page);
    pll->setObjectName("picPLL");
    pll->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pll->setGeometry(twipsRect(90, 4890, 6600, 420));
    // value points at the member that receives the label made for this item.
    struct Item {
        const char* caption;
        const char* valueName;
        int left;
        int captionWidth;
        int valueWidth;
        ValueLabel** value;
    };
    const Item items[] = {
        {"PLL-R(BASE):", "lblPLLR", 90, 1350, 690, &m_lblPLLR},
        {"PLL-N(RFHX):", "lblPLLN", 2190, 1350, 840, &m_lblPLLN},
        {"INCD:", "lblINCD", 4440, 600, 420, &m_lblINCD},
        {"MUTL:", "lblMUTL", 5520, 600, 420, &m_lblMUTL},
    };
    // Each value label starts where its caption ends: PLL-R's caption starts at 90 and is 1350
    // wide, so its value starts at 1440 and is 690 wide.
    for (const Item& it : items) {
        makeLabel(pll, QString(it.valueName) + "Caption", it.caption,
                  QRect(it.left, 45, it.captionWidth, h));
        *it.value = makeValueLabel(pll, it.valueName, it.caption,
                                   QRect(it.left + it.captionWidth, 45, it.valueWidth, h));
    }
    auto* channel = new QFrame(page);
    channel->setObjectName("picChannel");
    channel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    channel->setGeometry(twipsRect(6780, 4890, 2475, 420));
    makeLabel(channel, "lblCHANNELCaption", "Channel:", QRect(90, 45, 930, h),
              "Channel spacing for Frequency.");
    m_lblCHANNEL = makeValueLabel(channel, "lblCHANNEL", "Channel:", QRect(1050, 45, 1350, h));
}

void SettingPages::buildAlertPage()
{
    const int h = layout::RowHeight;
    QGroupBox* status = frame(Frame::Status);
    makeLabel(status, "lblDisplayMode", "Display Message Mode", QRect(120, 330, 2490, h),
              "When received message it can display on counter mode or direct show mode");
    makeLabel(status, "lblDirect", "Direct", QRect(2640, 330, 1770, h));
}

void SettingPages::buildMusicPage()
{
    const int h = layout::RowHeight;
    QGroupBox* music = frame(Frame::Music);

    QLabel* flash = makeLabel(music, "lblFlashLength", "Flash Length:", QRect(120, 360, 1500, h));
    // Only the "Flash Length:" caption is drawn in purple.
    QPalette purple = flash->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    flash->setPalette(purple);
    makeLabel(music, "lblSecond_1", "Second", QRect(3120, 360, 750, h));
    makeLabel(music, "lblSecond_0", "Second", QRect(6840, 360, 750, h));

    for (int r = 0; r < int(layout::MusicRows.size()); ++r) {
        auto* line = new QFrame(music);
        line->setObjectName(QString("Line_%1").arg(r));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(twipsRect(120, layout::musicRowTop(r) - 90, 8925, 30));
        makeLabel(music, QString("lblRow_%1").arg(r), latin1(layout::MusicRows[size_t(r)]),
                  QRect(120, layout::musicRowTop(r), 1440, h));
        // After each row's music time field, txtMusicLen(2) to (7).
        const int i = r + 2;
        makeLabel(music, QString("lblSecond_%1").arg(i), "Second",
                  QRect(6360, layout::musicRowSecondLine(r), 750, h));
    }
}

// One control per row of the settings table, made, placed, named and captioned by one loop.
void SettingPages::buildSettingControls()
{
    for (const Setting& s : settingsTable()) {
        const SettingLayout& row = *s.layout;
        const WindowPlace& place = row.place;
        QGroupBox* parent = frame(place.frame);
        Q_ASSERT(parent);
        // rowCaption is empty unless the caption has the "Row: Text" form.
        const auto [rowCaption, caption] = splitRow(s.caption);
        const QString name = controlName(row);
        const QString tip = latin1(row.toolTip);
        const QString labelTip = latin1(row.labelToolTip);

        QWidget* control = nullptr;
        QLabel* label = nullptr;
        switch (row.kind) {
        case SettingKind::Check:
            control = makeCheck(parent, name, caption, place.control, tip);
            break;
        case SettingKind::List:
        case SettingKind::Range: {
            // Each entry carries its stored value as item data. QList::value gives a default-made
            // value for an index past the end of values.
            QComboBox* combo = makeCombo(parent, name, {}, place.control);
            for (qsizetype i = 0; i < s.entries.size(); ++i)
                combo->addItem(s.entries[i], s.values.value(i));
            // The list starts with no selection, and show() picks the entry later.
            combo->setCurrentIndex(-1);
            label = makeLabel(parent, labelName(row), caption, place.label, labelTip);
            control = combo;
            break;
        }
        default:
            control = makeField(parent, name, s.maxLength, place.control);
            label = makeLabel(parent, labelName(row), caption, place.label, labelTip);
            break;
        }
        if (label)
            setCaption(label, control);
        // Every row has its own "Vibrate" or "Music Type": say which row it belongs to.
        if (!rowCaption.isEmpty()) {
            control->setAccessibleName(s.caption);
            if (label && isMusicRow(rowCaption))
                label->setAccessibleName(s.caption);
        }
        control->setEnabled(!row.disabledAtStart);
        // A check box has no label, so its captionLabel entry stays null.
        m_settingControls[size_t(s.id)] = control;
        m_captionLabels[size_t(s.id)] = label;
    }

    // These can run only here, after the loop has filled the controls array they look up.
    frequencyField()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    captionLabel(S::Password)->setWordWrap(true);
}

QLineEdit* SettingPages::frequencyField() const
{
    return qobject_cast<QLineEdit*>(settingControl(S::Frequency));
}

QComboBox* SettingPages::rangeList() const
{
    return qobject_cast<QComboBox*>(settingControl(S::Range));
}

QCheckBox* SettingPages::savingBox() const
{
    return qobject_cast<QCheckBox*>(settingControl(S::BatterySaving));
}

void SettingPages::resetIncreaseStep()
{
    // Selecting the entry runs the step list's handler.
    m_cboIncrease->setCurrentIndex(0);
    m_increaseStep = 1;
}

void SettingPages::show(SettingId id)
{
    // The view depends on the control type: a check box takes checked, a list its entry index, and
    // a text field its text. Setting the same value again emits no change signal.
    const FieldView v = fieldView(setting(id), m_state);
    QWidget* control = settingControl(id);
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(v.checked);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(v.entry);
    else if (auto* field = qobject_cast<QLineEdit*>(control))
        field->setText(v.text);
    // A shown frequency also refreshes the PLL and channel values derived from it.
    if (id == S::Frequency)
        showPll();
}

void SettingPages::showPll()
{
    // The five values come from the current state, not from any control.
    const PllLine p = pllLine(m_state);
    m_lblPLLR->setValue(p.r);
    m_lblPLLN->setValue(p.n);
    m_lblINCD->setValue(p.incd);
    m_lblMUTL->setValue(p.mutl);
    m_lblCHANNEL->setValue(p.channel);
}

void SettingPages::showCapcodes()
{
    // The slots' capcode ids are two apart: slot 1 is Capcode1 + 2.
    for (int n = 0; n < CapcodeSlots; ++n)
        show(S::Capcode1 + 2 * n);
}

void SettingPages::showPhrases()
{
    // This walks every id from Phrase71 to Phrase80 inclusive, so the phrase ids must be
    // contiguous.
    for (int i = int(S::Phrase71); i <= int(S::Phrase80); ++i)
        show(SettingId(i));
}

void SettingPages::showMusicTypes()
{
    for (int c = 0; c < MusicTypeCombos; ++c)
        show(musicTypeSetting(c));
}

void SettingPages::showMusicTimes()
{
    // The eight time fields are shown together, as one group.
    for (SettingId id :
         {S::FlashLengthAlert, S::FlashLengthPowerOn, S::PowerOnMusicTime, S::BatteryLowMusicTime,
          S::Capcode1MusicTime, S::Capcode2MusicTime, S::Capcode3MusicTime, S::Capcode4MusicTime})
        show(id);
}

void SettingPages::orderFocusChain()
{
    for (QWidget* page : m_pages) {
        std::vector<QWidget*> chain;
        // findChildren searches the whole tree under the page. Only named widgets that take Tab
        // focus and are not separate windows join the chain.
        for (QWidget* w : page->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->isWindow() && !w->objectName().isEmpty())
                chain.push_back(w);
        // Frame by frame, then row by row inside the frame.
        auto key = [page](QWidget* w) {
            QWidget* frame = w;
            while (frame->parentWidget() != page)
                frame = frame->parentWidget();
            const QPoint p = w->mapTo(frame, QPoint(0, 0));
            return std::tuple(frame->y(), frame->x(), p.y(), p.x());
        };
        // stable_sort leaves widgets with the same key in findChildren order.
        std::stable_sort(chain.begin(), chain.end(),
                         [&](QWidget* a, QWidget* b) { return key(a) < key(b); });
        // Each page's chain is linked only within that page.
        for (size_t i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

} // namespace rq517
