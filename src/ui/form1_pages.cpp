// SPDX-License-Identifier: GPL-3.0-or-later
// The three pages, their frames and the tab strip, built from data.

#include "ui/controls.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"
#include "ui/tab_back.h"
#include "ui/twips.h"
#include "ui/value_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace rq517 {

namespace {

// Builds the QString from the view's pointer and size rather than a terminator, reading the bytes
// as Latin-1, so a view that is not null-terminated still converts exactly.
QString text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// A whole palette for one of the window's own surfaces, so that the design's colours hold
// under any system palette. Every group is derived from the surface colour, the disabled one
// included: a disabled control on it must look disabled.
QPalette surfacePalette(const QColor& background, const QColor& text)
{
    // The two-colour constructor takes the surface as both button and window colour, and Qt
    // derives the other roles of every group from it, the disabled group included.
    QPalette pal(background, background);
    // Selection, link and tooltip colours come from the style's standard palette, so they stay
    // readable and are not derived from the surface.
    const QPalette standard = QApplication::style()->standardPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Link,
                          QPalette::LinkVisited, QPalette::ToolTipBase, QPalette::ToolTipText})
            pal.setColor(group, role, standard.color(group, role));
        // The placeholder text is set to dark grey in every group, the disabled one included.
        pal.setColor(group, QPalette::PlaceholderText, Qt::darkGray);
    }
    // Only the Active and Inactive groups get the given text colour. The Disabled group keeps the
    // text colour derived from the surface, so disabled captions still look greyed.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::ButtonText, text);
    }
    // A disabled field is filled with the surface itself, not the white of one that takes
    // entries.
    pal.setColor(QPalette::Disabled, QPalette::Base, background);
    return pal;
}

// Auto-fill is what makes a plain QWidget or QLabel paint its Window colour. Without it the
// parent's background would show through and the surface colour would not appear.
void setPaletteColors(QWidget* w, const QColor& background, const QColor& text)
{
    w->setPalette(surfacePalette(background, text));
    w->setAutoFillBackground(true);
}

// The surface colours shared by the tab strip, the pages, the tab labels and the status line.
// ModeLit marks the selected mode option.
const QColor Teal(0, 128, 128);
const QColor LightGrey(224, 224, 224);
const QColor ModeLit(255, 255, 192);

// The selected mode decides whether the space bar writes a pager: it is shown lit, with a
// dot in its circle; the other one in the plain teal of the strip, its circle empty.
void showModeOption(QRadioButton* option, bool selected)
{
    // For example, a selected option gets ModeLit with black text, and an unselected one gets Teal
    // with white text.
    const QColor background = selected ? ModeLit : Teal;
    QPalette pal = surfacePalette(background, selected ? Qt::black : Qt::white);
    // Base is the fill of the option's indicator circle. Setting it without a group sets it in
    // every group, so the circle takes the option's own background.
    pal.setColor(QPalette::Base, background);
    option->setPalette(pal);
    option->setAutoFillBackground(true);
}

} // namespace

// For each of the three tabs, a label and a push button share one rectangle, and selectTab hides
// the chosen tab's button so that its label shows. The Modify and Write options are then built on
// the same tab back.
void Form1::buildTabStrip()
{
    // The object names of a tab's button and its label, and the caption both of them show.
    struct Tab {
        const char* button;
        const char* label;
        const char* caption;
    };
    static constexpr Tab Tabs[] = {
        {"EMoptCode", "Label3", "Code and Features"},
        {"EMoptStatus", "Label4", "Alert and Phase"},
        {"EMoptPhrase", "Label5", "Music and Tone"},
    };
    QFont tabFont("Arial", 9);
    tabFont.setBold(true);
    for (int t = 0; t < 3; ++t) {
        // The same rectangle is handed to makeLabel as it stands and to the button through
        // twipsRect.
        const QRect r = layout::tabButton(t);
        // The label behind the button shows through as the selected tab when its button
        // is hidden.
        QLabel* label = makeLabel(m_picTabBack, Tabs[t].label, Tabs[t].caption, r);
        // The label is created before the button. As the earlier sibling it sits beneath the
        // button and is seen only while the button is hidden.
        label->setFont(tabFont);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        setPaletteColors(label, LightGrey, Qt::black);
        m_tabLabels[size_t(t)] = label;

        // The button is created after the label, so it is stacked above it.
        auto* button = new QPushButton(Tabs[t].caption, m_picTabBack);
        button->setObjectName(Tabs[t].button);
        button->setFont(tabFont);
        button->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
        button->setCursor(Qt::PointingHandCursor);
        // With TabFocus only, a mouse click does not move the focus to the button. The focus move
        // is left to selectTab, which first takes the focus to the tab back itself.
        button->setFocusPolicy(Qt::TabFocus);
        // Each button captures its own index t, so a click selects exactly its tab.
        connect(button, &QPushButton::clicked, this, [this, t] { selectTab(t); });
        m_tabButtons[size_t(t)] = button;
    }

    // The mode font is the window's own font made bold.
    QFont modeFont = font();
    modeFont.setBold(true);
    m_modifyOpt = new QRadioButton("Modify Mode", m_picTabBack);
    // Neither "ModifyOpt" nor "WriteOpt" starts with a prefix isEditingControl tests for, and nor
    // do the tab buttons' "EMopt…" names. So setEditingControlsEnabled never disables the mode
    // options or the tabs.
    m_modifyOpt->setObjectName("ModifyOpt");
    m_writeOpt = new QRadioButton("Write Mode", m_picTabBack);
    m_writeOpt->setObjectName("WriteOpt");
    const QRect modify = layout::ModifyOption;
    const QRect write = layout::WriteOption;
    m_modifyOpt->setGeometry(twipsRect(modify.x(), modify.y(), modify.width(), modify.height()));
    m_writeOpt->setGeometry(twipsRect(write.x(), write.y(), write.width(), write.height()));
    // Each option repaints itself on every toggle. The first call paints both unlit, because
    // neither is checked yet.
    for (QRadioButton* opt : {m_modifyOpt, m_writeOpt}) {
        opt->setFont(modeFont);
        // The connection's context is the option itself, so it goes away with the option.
        connect(opt, &QRadioButton::toggled, opt, [opt](bool on) { showModeOption(opt, on); });
        showModeOption(opt, false);
    }
    // Modify is checked before the onModeOption connections below exist. Its lit look comes from
    // showModeOption, but neither onModeOption nor modeChanged runs for this first selection.
    m_modifyOpt->setChecked(true);
    // A switch toggles both options, once on and once off. onModeOption returns early on the off
    // toggle, so modeChanged is emitted once per switch.
    connect(m_modifyOpt, &QRadioButton::toggled, this,
            [this](bool on) { onModeOption(EditMode::Modify, on); });
    connect(m_writeOpt, &QRadioButton::toggled, this,
            [this](bool on) { onModeOption(EditMode::Write, on); });
}

// The three pages share the layout::Page rectangle on the tab back, and selectTab shows one at a
// time. The frames must exist before the page builders run, because those builders find their
// frames through frame().
void Form1::buildPages()
{
    static constexpr const char* Names[] = {"picSet1", "picSet2", "picSet3"};
    static constexpr const char* Captions[] = {"Code and Features", "Alert and Phase",
                                               "Music and Tone"};
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(m_picTabBack);
        page->setObjectName(Names[p]);
        // Each page has no visible caption of its own, so its tab's caption is given as its
        // accessible name.
        page->setAccessibleName(Captions[p]);
        const QRect r = layout::Page;
        page->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
        setPaletteColors(page, LightGrey, Qt::black);
        m_pages[size_t(p)] = page;
    }
    // Frames come from the layout table and are stored by their id. Each frame is placed on the
    // page its entry names.
    for (const layout::FrameLayout& f : layout::Frames)
        m_frames[size_t(f.id)] =
            makeFrame(m_pages[size_t(f.page)], text(f.objectName), text(f.caption), f.rect);
    // Only the code page gets its page widget. The alert and music builders reach their controls
    // through their frames.
    buildCodePage(m_pages[0]);
    buildAlertPage();
    buildMusicPage();

    // The status line is a child of the tab back, not of a page, so it stays visible on every tab.
    m_lblMsg = makeLabel(m_picTabBack, "lblMsg", "Message:", layout::StatusLine);
    m_lblMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont msgFont("Tahoma", 8);
    // The font is built at 8 points and then set to 8.25, so the fractional size is the one used.
    msgFont.setPointSizeF(8.25);
    m_lblMsg->setFont(msgFont);
    setPaletteColors(m_lblMsg, LightGrey, Qt::black);
}

// The settings' own controls come from the settings table (buildSettingControls); the
// pages hold what is around them.
void Form1::buildCodePage(QWidget* page)
{
    using layout::rowTop;
    // One row height is shared by every label, check box and combo built here.
    const int h = layout::RowHeight;

    makeLabel(frame(layout::Frame::Frequency), "lblHz", "0Hz", QRect(3990, rowTop(1), 540, h));

    QGroupBox* autoInc = frame(layout::Frame::AutoIncrease);
    // Two slots build the two check boxes. The first one also builds the step combo, on the same
    // row at 540.
    for (int slot = 0; slot < 2; ++slot) {
        static constexpr const char* Names[] = {"optAuto1", "optAuto2"};
        static constexpr const char* Captions[] = {"1st Capcode Auto Increase",
                                                   "2rd Capcode Auto Increase"};
        static constexpr const char* Tips[] = {"1st capcode always increments by one after writed",
                                               "2nd capcode always increments by one after writed"};
        QCheckBox* box = makeCheck(autoInc, Names[slot], Captions[slot],
                                   QRect(150, slot == 0 ? 540 : 1260, 3060, h), Tips[slot]);
        // The slot index, 0 or 1, tells listeners which capcode's auto increase changed.
        connect(box, &QCheckBox::toggled, this,
                [this, slot](bool on) { emit autoIncreaseChanged(slot, on); });
        if (slot == 0) {
            m_cboIncrease = makeCombo(autoInc, "cboIncrease", {"1", "8"}, QRect(3270, 540, 960, h));
            m_cboIncrease->setAccessibleName("Capcode increase step");
        }
    }
    // The connection is made after makeCombo has returned, so filling the combo emits nothing.
    // Index 0 gives a step of 1, and any other index, −1 included, gives 8.
    connect(m_cboIncrease, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_increaseStep = index == 0 ? 1 : 8;
        emit increaseStepChanged(m_increaseStep);
    });

    auto* calculate = new QPushButton("Calculate...", frame(layout::Frame::Capcode));
    calculate->setObjectName("Command1");
    calculate->setGeometry(twipsRect(7050, rowTop(0), 1860, 450));
    // Signal-to-signal forwarding: a click only emits calculatorRequested, and the window does no
    // work of its own here.
    connect(calculate, &QPushButton::clicked, this, &Form1::calculatorRequested);

    // The PLL and channel strips at the bottom of the page.
    auto* pll = new QFrame(page);
    pll->setObjectName("picPLL");
    pll->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pll->setGeometry(twipsRect(90, 4890, 6600, 420));
    struct Item {
        const char* caption;
        const char* valueName;
        int left;
        int captionWidth;
        int valueWidth;
        ValueLabel** value;
    };
    // Each entry writes its new ValueLabel into the member it points to. The value sits right
    // after the caption, at left + captionWidth. For example, PLL-R's caption covers 90 to 1440
    // and its value covers 1440 to 2130.
    const Item items[] = {
        {"PLL-R(BASE):", "lblPLLR", 90, 1350, 690, &m_lblPLLR},
        {"PLL-N(RFHX):", "lblPLLN", 2190, 1350, 840, &m_lblPLLN},
        {"INCD:", "lblINCD", 4440, 600, 420, &m_lblINCD},
        {"MUTL:", "lblMUTL", 5520, 600, 420, &m_lblMUTL},
    };
    for (const Item& it : items) {
        // A caption's object name is its value label's name with "Caption" appended, for example
        // "lblPLLRCaption".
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
    // The value label is given the caption text, as the PLL value labels are in the loop above.
    m_lblCHANNEL = makeValueLabel(channel, "lblCHANNEL", "Channel:", QRect(1050, 45, 1350, h));
}

// The Alert page adds only its two captions. The frame's settings controls come from the settings
// table.
void Form1::buildAlertPage()
{
    const int h = layout::RowHeight;
    QGroupBox* status = frame(layout::Frame::Status);
    makeLabel(status, "lblDisplayMode", "Display Message Mode", QRect(120, 330, 2490, h),
              "When received message it can display on counter mode or direct show mode");
    makeLabel(status, "lblDirect", "Direct", QRect(2640, 330, 1770, h));
}

void Form1::buildMusicPage()
{
    const int h = layout::RowHeight;
    QGroupBox* music = frame(layout::Frame::Music);

    // The Flash Length caption alone is purple. Its palette is copied and only WindowText is
    // changed, so its other colours stay as they were.
    QLabel* flash = makeLabel(music, "lblFlashLength", "Flash Length:", QRect(120, 360, 1500, h));
    QPalette purple = flash->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    flash->setPalette(purple);
    // Suffixes 0 and 1 are used by the first row. The loop below continues from 2.
    makeLabel(music, "lblSecond_1", "Second", QRect(3120, 360, 750, h));
    makeLabel(music, "lblSecond_0", "Second", QRect(6840, 360, 750, h));

    // For each music row there is a sunken separator 90 above the row, the row's caption, and a
    // "Second" label on the row's second line.
    for (int r = 0; r < int(layout::MusicRows.size()); ++r) {
        auto* line = new QFrame(music);
        line->setObjectName(QString("Line_%1").arg(r));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(twipsRect(120, layout::musicRowTop(r) - 90, 8925, 30));
        makeLabel(music, QString("lblRow_%1").arg(r), text(layout::MusicRows[size_t(r)]),
                  QRect(120, layout::musicRowTop(r), 1440, h));
        // After each row's music time field, txtMusicLen(2) to (7).
        const int i = r + 2;
        // For example, r = 0 gives lblSecond_2, so the names do not clash with _0 and _1.
        makeLabel(music, QString("lblSecond_%1").arg(i), "Second",
                  QRect(6360, layout::musicRowSecondLine(r), 750, h));
    }
}

} // namespace rq517
