#include "image/band_defaults.h"
#include "image/table_file.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace rq517;

class TestTableFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void longerFileKeepsItsTail();
    void shortFiles_data();
    void shortFiles();
    void rangeAboveFourLoadsNothing();
    void failedSaveKeepsTheOldFile();
    void randomFilesNeverCrash();
    void applyPicksRangeFromImage();

private:
    static PagerImage patterned()
    {
        PagerImage img;
        for (int i = 0; i < 256; ++i)
            img[i] = quint8(i * 7 + 3);
        return img;
    }
    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void TestTableFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tbl");
    const PagerImage img = patterned();
    QVERIFY(writeTableFile(path, img, 2, 3));
    QCOMPARE(QFileInfo(path).size(), 258);
    TableError err;
    const auto t = readTableFile(path, &err);
    QVERIFY(t);
    QCOMPARE(int(err), int(TableError::None));
    QVERIFY(t->image == img);
    QCOMPARE(int(*t->rangeIndex), 2);
    QCOMPARE(int(*t->PllMultiplier), 3);
}

void TestTableFile::longerFileKeepsItsTail()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.tbl");
    QByteArray old(300, '\0');
    for (int i = 0; i < 300; ++i)
        old[i] = char(0xFF - i % 200);
    writeRaw(path, old);

    const auto loaded = readTableFile(path);
    QVERIFY(!loaded); // byte 256 of this file is above 4

    const PagerImage img = patterned();
    QVERIFY(writeTableFile(path, img, 4, 1));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    QCOMPARE(now.size(), 300);
    QCOMPARE(now.left(258), serializeTable(img, 4, 1));
    QCOMPARE(now.mid(258), old.mid(258));
    const auto t = readTableFile(path);
    QVERIFY(t);
    QVERIFY(t->image == img);
    QCOMPARE(int(*t->rangeIndex), 4);
}

void TestTableFile::shortFiles_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("half an image") << 100;
    QTest::newRow("image only") << 256;
    QTest::newRow("no multiplier") << 257;
}

void TestTableFile::shortFiles()
{
    QFETCH(int, size);
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i < 256 ? 0x5A : 2);
    const auto t = parseTable(bytes);
    QVERIFY(t);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(t->image[i]), i < size ? 0x5A : 0);
    QCOMPARE(t->rangeIndex.has_value(), size > 256);
    QVERIFY(!t->PllMultiplier);

    // Applied to a state, the missing range and multiplier leave those as they were.
    PagerState s;
    s.rangeIndex = 1;
    s.PllMultiplier = 3;
    applyTableContent(s, *t);
    QCOMPARE(int(s.PllMultiplier), 3);
    // An empty file gives byte 0x37 = 0, which the image itself names the GP range.
    QCOMPARE(s.rangeIndex, size == 0 ? 4 : size > 256 ? 2 : 1);
}

void TestTableFile::rangeAboveFourLoadsNothing()
{
    QByteArray bytes = serializeTable(patterned(), 3, 1);
    bytes[256] = 5;
    TableError err;
    QVERIFY(!parseTable(bytes, &err));
    QCOMPARE(int(err), int(TableError::BadRange));

    QVERIFY(!readTableFile("/nonexistent/dir/x.tbl", &err));
    QCOMPARE(int(err), int(TableError::CannotOpen));
}

void TestTableFile::failedSaveKeepsTheOldFile()
{
    QString why;
    QVERIFY(!writeTableFile("/nonexistent/dir/x.tbl", DefaultImage(), 3, 1, &why));
    QVERIFY(!why.isEmpty());
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.tbl");
    const PagerImage oldImg = patterned();
    QVERIFY(writeTableFile(path, oldImg, 3, 1));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    why.clear();
    QVERIFY(!writeTableFile(path, DefaultImage(), 3, 1, &why));
    QVERIFY(!why.isEmpty());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto t = readTableFile(path);
    QVERIFY(t);
    QVERIFY(t->image == oldImg);
}

void TestTableFile::randomFilesNeverCrash()
{
    QRandomGenerator rng(517);
    int accepted = 0;
    for (int n = 0; n < 2000; ++n) {
        QByteArray bytes(int(rng.bounded(600)), '\0');
        for (auto& b : bytes)
            b = char(rng.bounded(256));
        TableError err;
        const auto t = parseTable(bytes, &err);
        const bool badRange = bytes.size() > 256 && quint8(bytes[256]) > 4;
        QCOMPARE(bool(t), !badRange);
        if (t) {
            ++accepted;
            PagerState s;
            applyTableContent(s, *t);
            QVERIFY(s.rangeIndex >= -1 && s.rangeIndex <= 4);
        }
    }
    QVERIFY(accepted > 0);
}

void TestTableFile::applyPicksRangeFromImage()
{
    PagerImage img = DefaultImage();
    img[0x30] = 9;
    img[0x37] = 8;
    TableContent t{img, quint8(3), quint8(1)};
    PagerState s;
    s.ImageLoaded = true;
    applyTableContent(s, t);
    QCOMPARE(s.rangeIndex, 0);
    QCOMPARE(int(s.PllMultiplier), 5);
    QVERIFY(!s.ImageLoaded);
    QVERIFY(s.image == img);
}

QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_table_file.moc"
