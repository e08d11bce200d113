// The controls of the three pages and the tab strip, built from data.

#include "editor/baud_rate.h"
#include "editor/phrase.h"
#include "editor/timers.h"
#include "image/band_defaults.h"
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

constexpr const char* Ordinals[] = {"1st", "2nd", "3rd", "4th"};

// A whole palette for one of the window's own surfaces, so that the design's colours hold
// under any system palette. Every group is derived from the surface colour, the disabled one
// included: a disabled control on it must look disabled.
QPalette surfacePalette(const QColor& background, const QColor& text)
{
    QPalette pal(background, background);
    const QPalette standard = QApplication::style()->standardPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Link,
                          QPalette::LinkVisited, QPalette::ToolTipBase, QPalette::ToolTipText})
            pal.setColor(group, role, standard.color(group, role));
        pal.setColor(group, QPalette::PlaceholderText, Qt::darkGray);
    }
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::ButtonText, text);
    }
    return pal;
}

void setPaletteColors(QWidget* w, const QColor& background, const QColor& text)
{
    w->setPalette(surfacePalette(background, text));
    w->setAutoFillBackground(true);
}

const QColor Teal(0, 128, 128);
const QColor LightGrey(224, 224, 224);
const QColor ModeLit(255, 255, 192);

// The selected mode decides whether the space bar writes a pager: it is shown lit, with a
// dot in its circle; the other one in the plain teal of the strip, its circle empty.
void showModeOption(QRadioButton* option, bool selected)
{
    const QColor background = selected ? ModeLit : Teal;
    QPalette pal = surfacePalette(background, selected ? Qt::black : Qt::white);
    pal.setColor(QPalette::Base, background);
    option->setPalette(pal);
    option->setAutoFillBackground(true);
}

} // namespace

void Form1::buildTabStrip()
{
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
        const QRect r = layout::tabButton(t);
        // The label behind the button shows through as the selected tab when its button
        // is hidden.
        QLabel* label = makeLabel(m_picTabBack, Tabs[t].label, Tabs[t].caption, r);
        label->setFont(tabFont);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        setPaletteColors(label, LightGrey, Qt::black);
        m_tabLabels[size_t(t)] = label;

        auto* button = new QPushButton(Tabs[t].caption, m_picTabBack);
        button->setObjectName(Tabs[t].button);
        button->setFont(tabFont);
        button->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, t] { selectTab(t); });
        m_tabButtons[size_t(t)] = button;
    }

    QFont modeFont = font();
    modeFont.setBold(true);
    m_modifyOpt = new QRadioButton("Modify Mode", m_picTabBack);
    m_modifyOpt->setObjectName("ModifyOpt");
    m_writeOpt = new QRadioButton("Write Mode", m_picTabBack);
    m_writeOpt->setObjectName("WriteOpt");
    const QRect modify = layout::ModifyOption;
    const QRect write = layout::WriteOption;
    m_modifyOpt->setGeometry(twipsRect(modify.x(), modify.y(), modify.width(), modify.height()));
    m_writeOpt->setGeometry(twipsRect(write.x(), write.y(), write.width(), write.height()));
    for (QRadioButton* opt : {m_modifyOpt, m_writeOpt}) {
        opt->setFont(modeFont);
        connect(opt, &QRadioButton::toggled, opt, [opt](bool on) { showModeOption(opt, on); });
        showModeOption(opt, false);
    }
    m_modifyOpt->setChecked(true);
    connect(m_modifyOpt, &QRadioButton::toggled, this,
            [this](bool on) { onModeOption(EditMode::Modify, on); });
    connect(m_writeOpt, &QRadioButton::toggled, this,
            [this](bool on) { onModeOption(EditMode::Write, on); });
}

void Form1::buildPages()
{
    static constexpr const char* Names[] = {"picSet1", "picSet2", "picSet3"};
    static constexpr const char* Captions[] = {"Code and Features", "Alert and Phase",
                                               "Music and Tone"};
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(m_picTabBack);
        page->setObjectName(Names[p]);
        page->setAccessibleName(Captions[p]);
        const QRect r = layout::Page;
        page->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
        setPaletteColors(page, LightGrey, Qt::black);
        m_pages[size_t(p)] = page;
    }
    buildCodePage(m_pages[0]);
    buildAlertPage(m_pages[1]);
    buildMusicPage(m_pages[2]);

    m_lblMsg = makeLabel(m_picTabBack, "lblMsg", "Message:", layout::StatusLine);
    m_lblMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont msgFont("Tahoma", 8);
    msgFont.setPointSizeF(8.25);
    m_lblMsg->setFont(msgFont);
    setPaletteColors(m_lblMsg, LightGrey, Qt::black);
}

void Form1::buildCodePage(QWidget* page)
{
    using layout::rowTop;
    const int h = layout::RowHeight;

    QGroupBox* freq = makeFrame(page, "fraFrequency", "Frequency", QRect(90, 90, 4680, 2250));
    m_frames.push_back({"Frequency", freq});
    QLabel* range =
        makeLabel(freq, "lblRange", "Range Of Frequency", QRect(150, rowTop(0), 2550, h),
                  "You can select the range of frequency and all settings will load "
                  "default value");
    QStringList ranges;
    for (const FrequencyRange& fr : frequencyRanges())
        ranges << fr.entryText;
    m_cboDefault = makeCombo(freq, "cboDefault", ranges, QRect(2730, rowTop(0), 1800, h));
    setCaption(range, m_cboDefault);

    QLabel* freqLabel =
        makeLabel(freq, "lblFreq", "Frequency Of Pager", QRect(150, rowTop(1), 2550, h),
                  "The frequency on which the pager operates");
    m_txtFreq = makeField(freq, "txtFreq", 8, QRect(2730, rowTop(1), 1200, h));
    m_txtFreq->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCaption(freqLabel, m_txtFreq);
    makeLabel(freq, "lblHz", "0Hz", QRect(3990, rowTop(1), 540, h));

    QLabel* baud =
        makeLabel(freq, "lblBaud", "POCSAG Signal Baud Rate", QRect(150, rowTop(2), 2550, h));
    m_cboBaud = makeCombo(freq, "cboBaud", baudEntries(), QRect(2730, rowTop(2), 1800, h));
    setCaption(baud, m_cboBaud);

    QGroupBox* autoInc =
        makeFrame(page, "fraAuto", "Auto Increase After Write", QRect(4860, 90, 4395, 2250));
    m_frames.push_back({"Auto Increase After Write", autoInc});
    auto* optAuto1 =
        makeCheck(autoInc, "optAuto1", "1st Capcode Auto Increase", QRect(150, 540, 3060, h),
                  "1st capcode always increments by one after writed");
    m_cboIncrease = makeCombo(autoInc, "cboIncrease", {"1", "8"}, QRect(3270, 540, 960, h));
    m_cboIncrease->setAccessibleName("Capcode increase step");
    makeCheck(autoInc, "optAuto2", "2rd Capcode Auto Increase", QRect(150, 1260, 3060, h),
              "2nd capcode always increments by one after writed");
    Q_UNUSED(optAuto1);

    QGroupBox* capcode =
        makeFrame(page, "fraCapcode", "Capcode(Address)", QRect(90, 2460, 9165, 2250));
    m_frames.push_back({"Capcode(Address)", capcode});
    for (int n = 0; n < 4; ++n) {
        const QString ordinal = Ordinals[n];
        QLabel* l =
            makeLabel(capcode, QString("lblAddr_%1").arg(n), ordinal + " Decimal Address",
                      QRect(150, rowTop(n), 2250, h),
                      "Please input " + ordinal + " Capcode( 7 Dec digits between 8 and 2097151 )");
        m_txtAddr[size_t(n)] =
            makeField(capcode, QString("txtAddr_%1").arg(n), 7, QRect(2460, rowTop(n), 1140, h));
        setCaption(l, m_txtAddr[size_t(n)]);
    }
    auto* calculate = new QPushButton("Calculate...", capcode);
    calculate->setObjectName("Command1");
    calculate->setGeometry(twipsRect(7050, rowTop(0), 1860, 450));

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
    const Item items[] = {
        {"PLL-R(BASE):", "lblPLLR", 90, 1350, 690, &m_lblPLLR},
        {"PLL-N(RFHX):", "lblPLLN", 2190, 1350, 840, &m_lblPLLN},
        {"INCD:", "lblINCD", 4440, 600, 420, &m_lblINCD},
        {"MUTL:", "lblMUTL", 5520, 600, 420, &m_lblMUTL},
    };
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

void Form1::buildAlertPage(QWidget* page)
{
    using layout::rowTop;
    const int h = layout::RowHeight;

    QGroupBox* alerts = makeFrame(page, "fraAlerts", "Alerts", QRect(90, 90, 4500, 1290));
    m_frames.push_back({"Alerts", alerts});
    QLabel* orc =
        makeLabel(alerts, "lblORC", kOrcLabel, QRect(120, rowTop(0), 2400, h), kOrcToolTip);
    m_cboORC = makeCombo(alerts, "cboORC", orcEntries(), QRect(2580, rowTop(0), 1770, h));
    setCaption(orc, m_cboORC);

    QGroupBox* others = makeFrame(page, "fraOthers", "Otehrs", QRect(90, 1470, 4500, 1290));
    m_frames.push_back({"Otehrs", others});
    m_chkSave =
        makeCheck(others, "chkSave", kSaveCaption, QRect(150, rowTop(1), 4200, h), kSaveToolTip);

    QGroupBox* status = makeFrame(page, "fraStatus", "Status", QRect(4680, 90, 4575, 3210));
    m_frames.push_back({"Status", status});
    makeLabel(status, "lblDisplayMode", "Display Message Mode", QRect(120, 330, 2490, h),
              "When received message it can display on counter mode or direct show mode");
    makeLabel(status, "lblDirect", "Direct", QRect(2640, 330, 1770, h));
    QLabel* slc = makeLabel(status, "lblSLC", kSlcLabel, QRect(120, 720, 2490, h), kSlcToolTip);
    m_cboSLC = makeCombo(status, "cboSLC", slcEntries(), QRect(2640, 720, 1770, h));
    setCaption(slc, m_cboSLC);
    QLabel* control =
        makeLabel(status, "lblControl", "Code Of Phrase Called", QRect(120, 1110, 2490, h),
                  "Code of phrase called and code=00 represent disable");
    m_txtControl = makeField(status, "txtControl_0", 2, QRect(2640, 1110, 600, h));
    setCaption(control, m_txtControl);
    QLabel* pass = makeLabel(status, "lblPass", "Password Code Of Pager( 4 Dec Digit )",
                             QRect(120, 1500, 2850, 480),
                             "The password may or may not be required for writed or manual "
                             "writed");
    pass->setWordWrap(true);
    m_txtPass = makeField(status, "txtPass", 4, QRect(3060, 1575, 840, h));
    setCaption(pass, m_txtPass);

    QGroupBox* phrase = makeFrame(page, "fraPhrase", "Phrase", QRect(90, 3390, 9165, 2280));
    m_frames.push_back({"Phrase", phrase});
    // Row 1 starts with "External Phrase Enable", so the phrases fill the cells after it.
    for (int p = 0; p < PhraseCount; ++p) {
        const int cell = p + 1;
        const int row = cell / 3;
        const int col = cell % 3;
        const int left = 120 + 3000 * col;
        QLabel* l = makeLabel(phrase, QString("lblPhrase_%1").arg(p), phraseLabel(p),
                              QRect(left, rowTop(row), 1050, h));
        m_txtPhrase[size_t(p)] = makeField(phrase, QString("txtPhrase_%1").arg(p), PhraseLength,
                                           QRect(left + 1080, rowTop(row), 1770, h));
        setCaption(l, m_txtPhrase[size_t(p)]);
    }
}

void Form1::buildMusicPage(QWidget* page)
{
    const int h = layout::RowHeight;
    QGroupBox* music = makeFrame(page, "fraMusic", "Music and Tone", QRect(90, 90, 9165, 5580));
    m_frames.push_back({"Music and Tone", music});

    QLabel* flash = makeLabel(music, "lblFlashLength", "Flash Length:", QRect(120, 360, 1500, h));
    QPalette purple = flash->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    flash->setPalette(purple);
    QLabel* powerOn = makeLabel(music, "lblFlashPowerOn", "Power On", QRect(1680, 360, 900, h));
    m_txtMusicLen[1] = makeField(music, "txtMusicLen_1", 2, QRect(2610, 360, 450, h));
    setCaption(powerOn, m_txtMusicLen[1]);
    m_txtMusicLen[1]->setAccessibleName("Flash Length: Power On");
    makeLabel(music, "lblSecond_1", "Second", QRect(3120, 360, 750, h));
    QLabel* alert =
        makeLabel(music, "lblFlashAlert", "Alert and Battery Low", QRect(3960, 360, 2340, h));
    m_txtMusicLen[0] = makeField(music, "txtMusicLen_0", 2, QRect(6330, 360, 450, h));
    setCaption(alert, m_txtMusicLen[0]);
    m_txtMusicLen[0]->setAccessibleName("Flash Length: Alert and Battery Low");
    makeLabel(music, "lblSecond_0", "Second", QRect(6840, 360, 750, h));

    for (int r = 0; r < int(layout::MusicRows.size()); ++r) {
        const QString row = QString::fromLatin1(layout::MusicRows[size_t(r)].data(),
                                                qsizetype(layout::MusicRows[size_t(r)].size()));
        auto* line = new QFrame(music);
        line->setObjectName(QString("Line_%1").arg(r));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(twipsRect(120, layout::musicRowTop(r) - 90, 8925, 30));
        makeLabel(music, QString("lblRow_%1").arg(r), row,
                  QRect(120, layout::musicRowTop(r), 1440, h));

        // Music type combos are bound fields and come from the table; the time fields are
        // made here, txtMusicLen(2) to (7) for the rows in order.
        const int i = r + 2;
        const int second = layout::musicRowSecondLine(r);
        QLabel* time = makeLabel(music, QString("lblMusicTime_%1").arg(i), "Music Time",
                                 QRect(4560, second, 1170, h));
        m_txtMusicLen[size_t(i)] =
            makeField(music, QString("txtMusicLen_%1").arg(i), 3, QRect(5760, second, 540, h));
        setCaption(time, m_txtMusicLen[size_t(i)]);
        m_txtMusicLen[size_t(i)]->setAccessibleName(row + " Music Time");
        time->setAccessibleName(row + " Music Time");
        // The rows of capcodes 2 to 4 open disabled, like the rest of those rows.
        m_txtMusicLen[size_t(i)]->setEnabled(r < 3);
        makeLabel(music, QString("lblSecond_%1").arg(i), "Second", QRect(6360, second, 750, h));
    }
}

} // namespace rq517
