// SPDX-License-Identifier: GPL-3.0-or-later
// File names on the command line: every byte kept, shown safely.
#include "native_names.h"

#include <QtTest>

using namespace rq517::cli;

// Each row checks one command-line file name two ways: its bytes must come back unchanged from the
// QString argument, and its display form must escape what a terminal should not be sent.
class TestNativeNames : public QObject {
    Q_OBJECT

private slots:
    void bytesRoundTrip_data();
    void bytesRoundTrip();
};

void TestNativeNames::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("dir/a.tbl") << true << "dir/a.tbl";
    QTest::newRow("UTF-8 e acute")
        << QByteArray("caf\xC3\xA9.tbl") << true << QString::fromUtf8("caf\xC3\xA9.tbl");
    QTest::newRow("four-byte character")
        << QByteArray("\xF0\x9F\x93\x9F.tbl") << true << QString::fromUtf8("\xF0\x9F\x93\x9F.tbl");
    // Rows marked false hold bytes that are not valid UTF-8. The expected display turns each such
    // byte into a \xHH escape with capital hex digits and leaves the valid characters around it
    // alone.
    QTest::newRow("Latin-1 e acute") << QByteArray("caf\xE9.tbl") << false << "caf\\xE9.tbl";
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << false << "a\\xC0\\xAF";
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xB3\xA9") << false << "\\xED\\xB3\\xA9";
    QTest::newRow("cut-off sequence") << QByteArray("x\xE2\x82") << false << "x\\xE2\\x82";
    QTest::newRow("lone continuation and FF") << QByteArray("\x80\xFF") << false << "\\x80\\xFF";
    QTest::newRow("control characters")
        << QByteArray("a\x1B[2J\x07\n\x7F.tbl") << true << "a\\x1B[2J\\x07\\x0A\\x7F.tbl";
    // The literal is split so that the b is not read as another hex digit of the escape before it.
    // This row expects a single escape for the two-byte character, not one escape per byte.
    QTest::newRow("C1 control") << QByteArray("a\xC2\x9B"
                                              "b")
                                << true << "a\\x9Bb";
}

void TestNativeNames::bytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, shown);
    const QString argument = argumentFromBytes(bytes);
    // Byte equality is checked apart from the display, so escaping for the terminal never changes
    // the bytes handed back for opening.
    QCOMPARE(nativeName(argument), bytes);
    // UTF-8 names read as Qt reads them, so nothing else about them changes.
    if (utf8)
        QCOMPARE(argument, QString::fromUtf8(bytes));
    QCOMPARE(shownName(argument), shown);
}

QTEST_GUILESS_MAIN(TestNativeNames)
#include "tst_native_names.moc"
