#include "link_lpt/lpt_link.h"
#include "link_lpt/ppdev_port_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace rq517;

namespace {

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Descriptors of this process open on the given file. Counting all descriptors is not
// enough: the library may open one of its own (a JIT buffer, say) on first use.
int descriptorsOn(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int n = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++n;
    return n;
}

} // namespace

class TestPpdevPortIO : public QObject {
    Q_OBJECT
private slots:
    void noParallelPortOnThisMachine();
    void deviceForBase();
    void unusableDevice_data();
    void unusableDevice();
};

void TestPpdevPortIO::noParallelPortOnThisMachine()
{
    if (QDir(QStringLiteral("/proc/sys/dev/parport")).exists())
        QSKIP("this machine has parallel ports");
    PpdevPortIO io;
    SimClock clock;
    ScriptedMessages messages;
    OperationState operation;
    LptLink link(io, clock, messages, operation);

    const int descriptors = openDescriptors();
    QVERIFY(!link.lpt_find_port());
    QCOMPARE(openDescriptors(), descriptors);
    QCOMPARE(messages.texts(), QStringList{"The Board is not responding!"});
    QCOMPARE(int(link.LptDataPort), 0x378);
    QCOMPARE(io.openPortCount(), 0);
    for (quint16 base : LptBases) {
        QVERIFY(io.deviceFor(base).isEmpty());
        QCOMPARE(int(io.Inp32(base)), 0xFF);
        QCOMPARE(int(io.Inp32(quint16(base + 1))), 0xFF);
    }
}

void TestPpdevPortIO::deviceForBase()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString proc = tmp.filePath("proc");
    writeFile(proc + "/parport0/base-addr", "632\t1656\n");
    writeFile(proc + "/parport1/base-addr", "888\t1912\n");
    writeFile(proc + "/parport2/base-addr", "1016\t0\n"); // not a printer-port base
    writeFile(proc + "/default/timeslice", "200\n");
    PpdevPortIO io(proc, "/nonexistent-dev");
    QCOMPARE(io.deviceFor(0x278), QString("/nonexistent-dev/parport0"));
    QCOMPARE(io.deviceFor(0x378), QString("/nonexistent-dev/parport1"));
    QCOMPARE(io.deviceFor(0x3BC), QString());
}

void TestPpdevPortIO::unusableDevice_data()
{
    QTest::addColumn<bool>("nodeExists");
    // The node is missing, or is something that refuses the claim.
    QTest::newRow("missing node") << false;
    QTest::newRow("node that cannot be claimed") << true;
}

void TestPpdevPortIO::unusableDevice()
{
    QFETCH(bool, nodeExists);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString proc = tmp.filePath("proc");
    const QString dev = tmp.filePath("dev");
    writeFile(proc + "/parport0/base-addr", "888\t0\n");
    QDir().mkpath(dev);
    if (nodeExists)
        writeFile(dev + "/parport0", QByteArray());

    PpdevPortIO io(proc, dev);
    SimClock clock;
    ScriptedMessages messages;
    OperationState operation;
    LptLink link(io, clock, messages, operation);
    QVERIFY(!link.lpt_probe(0x378));
    QCOMPARE(io.openPortCount(), 0);
    // A node that was opened but not claimed is closed again.
    if (nodeExists)
        QCOMPARE(descriptorsOn(dev + "/parport0"), 0);
    QCOMPARE(int(io.Inp32(0x379)), 0xFF);
    // Writes go nowhere: the node stays empty.
    QCOMPARE(QFileInfo(dev + "/parport0").size(), 0);
}

QTEST_GUILESS_MAIN(TestPpdevPortIO)
#include "tst_ppdev_port_io.moc"
