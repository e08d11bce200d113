// SPDX-License-Identifier: GPL-3.0-or-later
// Proportional resizing: the scaling rule, real widgets, and the main window.

#include "ui/layout_scaler.h"
#include "ui/twips.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

using namespace rq517;
using rq517::testing::WindowFixture;

class TestLayoutScaler : public QObject {
    Q_OBJECT
private slots:
    void scaledFigures_data();
    void scaledFigures();
    void scalesRealControls_data();
    void scalesRealControls();
    void manyResizesLeaveNoDrift();
    void emptyAreaIsSkipped();
    void mainWindowScalesFromItsDesign();
    void minimiseAndRestore();
};

// Each row scales the one design of left 1290, top 735, width 1110, height 225 twips and font 9
// points. Horizontal figures follow rx and vertical ones follow ry; in every row the font factor
// equals ry, e.g. 9 × 0.5 = 4.5.
void TestLayoutScaler::scaledFigures_data()
{
    QTest::addColumn<double>("rx");
    QTest::addColumn<double>("ry");
    QTest::addColumn<bool>("keepHeight");
    QTest::addColumn<QList<double>>("expected"); // left, top, width, height, font size

    QTest::newRow("twice as large")
        << 2.0 << 2.0 << false << QList<double>{2580, 1470, 2220, 450, 18};
    QTest::newRow("twice as wide") << 2.0 << 1.0 << false << QList<double>{2580, 735, 2220, 225, 9};
    QTest::newRow("half as high") << 1.0 << 0.5 << false
                                  << QList<double>{1290, 367.5, 1110, 112.5, 4.5};
    // With keepHeight set, everything scales by 2 except the height, which stays 225, as a combo
    // box's does.
    QTest::newRow("combo twice as large")
        << 2.0 << 2.0 << true << QList<double>{2580, 1470, 2220, 225, 18};
}

void TestLayoutScaler::scaledFigures()
{
    QFETCH(double, rx);
    QFETCH(double, ry);
    QFETCH(bool, keepHeight);
    QFETCH(QList<double>, expected);
    const DesignGeometry design{1290, 735, 1110, 225, 9};
    const DesignGeometry s = LayoutScaler::scaled(design, rx, ry, keepHeight);
    QCOMPARE(s.left, expected[0]);
    QCOMPARE(s.top, expected[1]);
    QCOMPARE(s.width, expected[2]);
    QCOMPARE(s.height, expected[3]);
    QCOMPARE(s.fontSize, expected[4]);
}

// The rectangles are in pixels at 15 twips per pixel: the check box's design of 1290, 735, 1110,
// 225 twips is 86, 49, 74, 15 pixels. Doubling the 600 × 400 client to 1200 × 800 doubles that to
// 172, 98, 148, 30.
void TestLayoutScaler::scalesRealControls_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<double>("font");
    QTest::newRow("twice as large") << QSize(1200, 800) << QRect(172, 98, 148, 30) << 18.0;
    QTest::newRow("twice as wide") << QSize(1200, 400) << QRect(172, 49, 148, 15) << 9.0;
    QTest::newRow("as designed") << QSize(600, 400) << QRect(86, 49, 74, 15) << 9.0;
}

void TestLayoutScaler::scalesRealControls()
{
    QFETCH(QSize, client);
    QFETCH(QRect, box);
    QFETCH(double, font);
    QWidget root;
    root.resize(600, 400);
    auto* frame = new QWidget(&root);
    frame->setObjectName("fraTest");
    frame->setGeometry(0, 0, 600, 400);
    // The check box of the worked example: (1290, 735) twips, 1110 x 225, 9 points.
    auto* check = new QCheckBox("Vibrate", frame);
    check->setObjectName("chkTest");
    // twipsRect turns the design's twips into pixels, so the scaler must recover 1290, 735, 1110,
    // 225 from the widget's geometry.
    check->setGeometry(twipsRect(1290, 735, 1110, 225));
    QFont f = check->font();
    f.setPointSizeF(9);
    check->setFont(f);
    auto* combo = new QComboBox(frame);
    combo->setObjectName("cboTest");
    combo->setGeometry(10, 300, 100, 50);
    combo->setFont(f);
    auto* unnamed = new QWidget(frame); // not a control of the design
    unnamed->setGeometry(1, 2, 3, 4);

    LayoutScaler scaler;
    scaler.capture(&root);
    // The load scale is the captured client size in twips: 600 × 15 = 9000 and 400 × 15 = 6000.
    QCOMPARE(scaler.loadScaleWidth(), 9000);
    QCOMPARE(scaler.loadScaleHeight(), 6000);
    // Three controls are captured: the named frame, check box and combo box. The widget without an
    // object name is not captured.
    QCOMPARE(scaler.controlCount(), 3);

    scaler.apply(client);
    QCOMPARE(check->geometry(), box);
    QCOMPARE(check->font().pointSizeF(), font);
    // The combo box scales its place and width but keeps its height.
    const double rx = client.width() / 600.0;
    const double ry = client.height() / 400.0;
    QCOMPARE(combo->geometry(), QRect(qRound(10 * rx), qRound(300 * ry), qRound(100 * rx), 50));
    // A widget the scaler did not capture keeps its geometry through apply.
    QCOMPARE(unnamed->geometry(), QRect(1, 2, 3, 4));
}

// Every apply scales from the captured design, not from the current geometry. After 200 odd sizes,
// going back to 631 × 440 must therefore give the designed rectangles exactly, with no rounding
// carried over.
void TestLayoutScaler::manyResizesLeaveNoDrift()
{
    QWidget root;
    root.resize(631, 440);
    QList<QWidget*> controls;
    for (int i = 0; i < 10; ++i) {
        auto* w = new QLineEdit(&root);
        w->setObjectName(QString("txtTest_%1").arg(i));
        w->setGeometry(7 * i + 3, 11 * i + 5, 37 + i, 19 + i);
        controls << w;
    }
    QList<QRect> designed;
    for (QWidget* w : controls)
        designed << w->geometry();
    LayoutScaler scaler;
    scaler.capture(&root);
    for (int i = 0; i < 200; ++i)
        scaler.apply(QSize(300 + 37 * i % 1700, 200 + 53 * i % 900));
    scaler.apply(QSize(631, 440));
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(controls[i]->geometry(), designed[i]);
}

void TestLayoutScaler::emptyAreaIsSkipped()
{
    QWidget root;
    root.resize(600, 400);
    auto* w = new QLineEdit(&root);
    w->setObjectName("txtTest");
    w->setGeometry(60, 40, 120, 20);
    LayoutScaler scaler;
    scaler.capture(&root);
    scaler.apply(QSize(1200, 800));
    // A zero client area is ignored: the geometry from the previous 1200 × 800 apply stays as it
    // was, rather than collapsing to nothing.
    scaler.apply(QSize(0, 0));
    QCOMPARE(w->geometry(), QRect(120, 80, 240, 40));
    scaler.apply(QSize(600, 400));
    QCOMPARE(w->geometry(), QRect(60, 40, 120, 20));
}

void TestLayoutScaler::mainWindowScalesFromItsDesign()
{
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    // 631 × 15 = 9465 and 440 × 15 = 6600. The main window's client area, the tab background, is
    // captured at 631 × 440 pixels.
    QCOMPARE(form.scaler().loadScaleWidth(), 9465);
    QCOMPARE(form.scaler().loadScaleHeight(), 6600);
    QCOMPARE(form.picTabBack()->size(), QSize(631, 440));

    auto* vibrate = f.child<QCheckBox>("chkCtl_100");
    auto* range = f.child<QComboBox>("cboDefault");
    const QRect vibrateDesign = vibrate->geometry();
    const QRect rangeDesign = range->geometry();
    const double fontDesign = vibrate->font().pointSizeF();
    const DesignGeometry* design = form.scaler().design(vibrate);
    QVERIFY(design);
    // The stored design left is the check box's designed pixel x turned into twips, so design
    // figures are kept in twips.
    QCOMPARE(design->left, double(pixelsToTwips(vibrateDesign.x())));

    // Twice the client area: every control twice as far, twice as large, twice the font.
    form.resize(2 * 631, 2 * 440 + form.menuBar()->height());
    // QTRY_COMPARE waits until the resize has reached the tab background and the scaler has run.
    QTRY_COMPARE(form.picTabBack()->size(), QSize(2 * 631, 2 * 440));
    QCOMPARE(vibrate->geometry(), QRect(2 * vibrateDesign.x(), 2 * vibrateDesign.y(),
                                        2 * vibrateDesign.width(), 2 * vibrateDesign.height()));
    QCOMPARE(vibrate->font().pointSizeF(), 2 * fontDesign);
    QCOMPARE(range->geometry().topLeft(), 2 * rangeDesign.topLeft());
    QCOMPARE(range->width(), 2 * rangeDesign.width());
    // The combo box's height is not scaled, but with the doubled font it may grow, so only a lower
    // bound is checked.
    QVERIFY(range->height() >= rangeDesign.height());

    // Only wider: the font and the heights stay.
    form.resize(2 * 631, 440 + form.menuBar()->height());
    QTRY_COMPARE(form.picTabBack()->size(), QSize(2 * 631, 440));
    QCOMPARE(vibrate->geometry(), QRect(2 * vibrateDesign.x(), vibrateDesign.y(),
                                        2 * vibrateDesign.width(), vibrateDesign.height()));
    QCOMPARE(vibrate->font().pointSizeF(), fontDesign);
    QCOMPARE(range->height(), rangeDesign.height());

    // Back to the design: everything where it was.
    form.resize(631, 440 + form.menuBar()->height());
    QTRY_COMPARE(form.picTabBack()->size(), QSize(631, 440));
    QCOMPARE(vibrate->geometry(), vibrateDesign);
    QCOMPARE(range->geometry(), rangeDesign);
}

// Minimising and restoring must leave the window at 900 × 700 and leave a scaled field where it
// was before the window was minimised.
void TestLayoutScaler::minimiseAndRestore()
{
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    form.resize(900, 700);
    QTRY_COMPARE(form.size(), QSize(900, 700));
    auto* field = f.child<QLineEdit>("txtAddr_2");
    const QRect scaled = field->geometry();
    form.showMinimized();
    QTest::qWait(20);
    form.showNormal();
    QTRY_VERIFY(form.isVisible() && !form.isMinimized());
    QCOMPARE(form.size(), QSize(900, 700));
    QCOMPARE(field->geometry(), scaled);
}

QTEST_MAIN(TestLayoutScaler)
#include "tst_layout_scaler.moc"
