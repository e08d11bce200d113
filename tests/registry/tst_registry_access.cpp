// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/com_port_numbers.h"
#include "registry/memory_registry.h"
#include "registry/registry_access.h"
#include "registry/serial_device_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using namespace rq517;

namespace {
// Value-key path used by most tests; they prepend "HKLM\\" to reach it through the local-machine
// root.
const QString SerialKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");
// Root handle that fixtures write into; both the short and the long spelling of the local-machine
// root must resolve to it.
constexpr RegHandle HKLM = clsRegistryAccess::HKEY_LOCAL_MACHINE;
} // namespace

// Qt Test suite for clsRegistryAccess, run against the in-memory MemoryRegistry and the
// device-backed SerialDeviceRegistry. It checks root-name parsing, value listing and type
// filtering, data conversion, skipping of oversized entries, and that every opened key is closed
// again.
class TestRegistryAccess : public QObject {
    Q_OBJECT

private slots:
    void rootNames_data();
    void rootNames();
    void keyWithoutValues();
    void missingKeyLeavesListsUntouched();
    void onlyTypeFiltersInOrder();
    void valueData_data();
    void valueData();
    void binToStr_data();
    void binToStr();
    void pathWithoutBackslashOpensRoot();
    void oversizedValuesAreSkippedNotLooped_data();
    void oversizedValuesAreSkippedNotLooped();
    void readStringAndDword();
    void everyOpenedKeyIsClosed();
    void serialDevicesListWithStableNumbers();
    void serialListingWalksDevicesOnce_data();
    void serialListingWalksDevicesOnce();
    void deviceChangeWatchSeesNodesComeAndGo();
};

// Each row gives a path, the root handle EnumValues should record, and whether the key opens. Only
// HKLM has a fixture, so other roots that parse still fail to open, and an unknown prefix records
// root 0.
void TestRegistryAccess::rootNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint32>("root");
    QTest::addColumn<bool>("opens");
    QTest::newRow("short") << "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM" << HKLM << true;
    QTest::newRow("long") << "HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM" << HKLM << true;
    QTest::newRow("long lower case")
        << "hkey_local_machine\\HARDWARE\\DEVICEMAP\\SERIALCOMM" << HKLM << true;
    QTest::newRow("short lower case") << "hklm\\hardware\\devicemap\\serialcomm" << HKLM << true;
    QTest::newRow("users long") << "HKEY_USERS\\HARDWARE\\DEVICEMAP\\SERIALCOMM"
                                << clsRegistryAccess::HKEY_USERS << false;
    QTest::newRow("dyn data") << "HKEY_DYN_DATA\\X" << clsRegistryAccess::HKEY_DYN_DATA << false;
    QTest::newRow("unknown root") << "HKXX\\HARDWARE\\DEVICEMAP\\SERIALCOMM" << 0u << false;
}

// The lists start non-empty so the test can tell whether EnumValues replaced them. On success
// subKey is the text after the first backslash. For example,
// "hklm\\hardware\\devicemap\\serialcomm" gives "hardware\\devicemap\\serialcomm", and that still
// opens the fixture key stored in upper case.
void TestRegistryAccess::rootNames()
{
    QFETCH(QString, path);
    QFETCH(quint32, root);
    QFETCH(bool, opens);
    MemoryRegistry reg;
    reg.setString(HKLM, SerialKey, "\\Device\\Serial0", "COM1");
    clsRegistryAccess access(reg);
    QStringList names{"keep"};
    QVariantList values{42};
    const QString before = path;
    // A filter of -1 lists values of every type; onlyTypeFiltersInOrder shows that 1 keeps strings
    // and 4 keeps DWORDs.
    const int n = access.EnumValues(path, names, values, -1);
    QCOMPARE(access.rootHandle(), root);
    QCOMPARE(path, before); // the caller's text is never changed
    if (opens) {
        QCOMPARE(n, 1);
        QCOMPARE(access.subKey(), path.mid(path.indexOf('\\') + 1));
        QCOMPARE(names, QStringList{"\\Device\\Serial0"});
        QCOMPARE(values.value(0).toString(), QString("COM1"));
    } else {
        // A failed open returns -1 and leaves the name list holding its old "keep" entry.
        QCOMPARE(n, -1);
        QCOMPARE(names, QStringList{"keep"});
    }
}

// A key that exists but holds no values returns 0 and empties both lists, whereas a missing key
// returns -1 and leaves them as they were.
void TestRegistryAccess::keyWithoutValues()
{
    MemoryRegistry reg;
    reg.addKey(HKLM, SerialKey);
    clsRegistryAccess access(reg);
    QStringList names{"old"};
    QVariantList values{1};
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, names, values, -1), 0);
    QVERIFY(names.isEmpty());
    QVERIFY(values.isEmpty());
}

void TestRegistryAccess::missingKeyLeavesListsUntouched()
{
    MemoryRegistry reg;
    clsRegistryAccess access(reg);
    QStringList names{"a", "b"};
    QVariantList values{QString("x"), 7};
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, names, values, -1), -1);
    QCOMPARE(names, (QStringList{"a", "b"}));
    QCOMPARE(values, (QVariantList{QString("x"), 7}));
}

// Values come back in insertion order, and the return value counts only those matching the type
// filter.
void TestRegistryAccess::onlyTypeFiltersInOrder()
{
    MemoryRegistry reg;
    reg.setDword(HKLM, "SOFTWARE\\T", "Count", 5);
    reg.setString(HKLM, "SOFTWARE\\T", "First", "one");
    reg.setString(HKLM, "SOFTWARE\\T", "Second", "two");
    clsRegistryAccess access(reg);
    QStringList names;
    QVariantList values;
    QCOMPARE(access.EnumValues("HKLM\\SOFTWARE\\T", names, values, 1), 2);
    QCOMPARE(names, (QStringList{"First", "Second"}));
    QCOMPARE(values, (QVariantList{QString("one"), QString("two")}));

    // Each call replaces the lists rather than appending, so after this call names holds only
    // "Count".
    QCOMPARE(access.EnumValues("HKLM\\SOFTWARE\\T", names, values, 4), 1);
    QCOMPARE(names, QStringList{"Count"});
    QCOMPARE(values.value(0).toInt(), 5);

    QCOMPARE(access.EnumValues("HKLM\\SOFTWARE\\T", names, values, -1), 3);
    QCOMPARE(names, (QStringList{"Count", "First", "Second"}));
}

// Each row writes raw bytes under a type code and states the name and QVariant that EnumValues
// should produce. String data drops a trailing terminator but keeps every character when there is
// none. Binary data becomes upper-case hex pairs separated by single spaces. Dword data is read as
// four little-endian bytes into a qint32.
void TestRegistryAccess::valueData_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariant>("expectedName");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("string with terminator")
        << QByteArray("\\Device\\VCP0") << RegType::Sz << QByteArray("COM3\0", 5)
        << QVariant("\\Device\\VCP0") << QVariant(QString("COM3"));
    QTest::newRow("empty string") << QByteArray("e") << RegType::Sz << QByteArray("\0", 1)
                                  << QVariant("e") << QVariant(QString(""));
    // Stored without its terminator: no character may be lost.
    QTest::newRow("string without terminator")
        << QByteArray("n") << RegType::Sz << QByteArray("COM3") << QVariant("n")
        << QVariant(QString("COM3"));
    QTest::newRow("string of no bytes")
        << QByteArray("z") << RegType::Sz << QByteArray() << QVariant("z") << QVariant(QString(""));
    // Blanks around a value name are trimmed before it is listed.
    QTest::newRow("blanks around name")
        << QByteArray("  padded  ") << RegType::Binary << QByteArray("\x01", 1)
        << QVariant("padded") << QVariant(QString("01"));
    QTest::newRow("binary empty") << QByteArray("b") << RegType::Binary << QByteArray()
                                  << QVariant("b") << QVariant(QString(""));
    QTest::newRow("binary three bytes")
        << QByteArray("b") << RegType::Binary << QByteArray("\x00\x0F\xFF", 3) << QVariant("b")
        << QVariant(QString("00 0F FF"));
    QTest::newRow("dword") << QByteArray("d") << RegType::Dword << QByteArray("\x78\x56\x34\x12", 4)
                           << QVariant("d") << QVariant(qint32(0x12345678));
    // A type code other than the three handled above yields an invalid QVariant.
    QTest::newRow("other type is empty")
        << QByteArray("m") << quint32(7) << QByteArray("a\0b\0\0", 5) << QVariant("m")
        << QVariant();
}

// The type id is compared as well as the value, so a Dword must come back as an integer QVariant,
// not as a string of digits.
void TestRegistryAccess::valueData()
{
    QFETCH(QByteArray, name);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QVariant, expectedName);
    QFETCH(QVariant, expected);
    MemoryRegistry reg;
    reg.setValue(HKLM, SerialKey, name, type, data);
    clsRegistryAccess access(reg);
    QStringList names;
    QVariantList values;
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, names, values, -1), 1);
    QCOMPARE(names.value(0), expectedName.toString());
    QCOMPARE(values.value(0).isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(values.value(0).typeId(), expected.typeId());
        QCOMPARE(values.value(0), expected);
    }
}

// BinToStr puts a space before every byte, unlike the binary text EnumValues returns. Two bytes 01
// AB give " 01 AB", three characters per byte, and empty input gives an empty string.
void TestRegistryAccess::binToStr_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("01 AB") << QByteArray("\x01\xAB", 2) << " 01 AB";
    QTest::newRow("nul") << QByteArray("\0", 1) << " 00";
    QTest::newRow("low and high") << QByteArray("\x0F\x10\xFF", 3) << " 0F 10 FF";
}

void TestRegistryAccess::binToStr()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(clsRegistryAccess::BinToStr(bytes), text);
}

// A bare root name with no backslash opens the root itself: subKey is empty, the empty root lists
// zero values, and the old list contents are cleared. This works for both the short and the long
// lower-case spelling.
void TestRegistryAccess::pathWithoutBackslashOpensRoot()
{
    MemoryRegistry reg;
    clsRegistryAccess access(reg);
    QStringList names{"x"};
    QVariantList values{1};
    QCOMPARE(access.EnumValues("HKCU", names, values, -1), 0);
    QCOMPARE(access.rootHandle(), clsRegistryAccess::HKEY_CURRENT_USER);
    QCOMPARE(access.subKey(), QString());
    QVERIFY(names.isEmpty());
    QCOMPARE(access.EnumValues("hkey_current_config", names, values, -1), 0);
    QCOMPARE(access.rootHandle(), clsRegistryAccess::HKEY_CURRENT_CONFIG);
}

// The limits are tested at their edges: a 254-character name is listed but 255 is not, and 255
// data bytes are listed but 256 are not.
void TestRegistryAccess::oversizedValuesAreSkippedNotLooped_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("dataLength");
    QTest::addColumn<bool>("listed");
    QTest::newRow("name 254 fits") << 254 << 5 << true;
    QTest::newRow("name 255 too long") << 255 << 5 << false;
    QTest::newRow("name 4000") << 4000 << 5 << false;
    QTest::newRow("data 255 fits") << 4 << 255 << true;
    QTest::newRow("data 256 too long") << 4 << 256 << false;
}

// The oversized value sits between two normal ones. This proves enumeration moves past it and
// still reaches "after" instead of retrying the same index.
void TestRegistryAccess::oversizedValuesAreSkippedNotLooped()
{
    QFETCH(int, nameLength);
    QFETCH(int, dataLength);
    QFETCH(bool, listed);
    MemoryRegistry reg;
    reg.setString(HKLM, SerialKey, "before", "COM1");
    reg.setValue(HKLM, SerialKey, QByteArray(nameLength, 'n'), RegType::Binary,
                 QByteArray(dataLength, '\x11'));
    reg.setString(HKLM, SerialKey, "after", "COM2");
    clsRegistryAccess access(reg);
    QStringList names;
    QVariantList values;
    const int n = access.EnumValues("HKLM\\" + SerialKey, names, values, -1);
    QCOMPARE(n, listed ? 3 : 2);
    QCOMPARE(names.first(), QString("before"));
    QCOMPARE(names.last(), QString("after"));
    QCOMPARE(values.last().toString(), QString("COM2"));
    if (listed)
        QCOMPARE(values[1].toString().size(), dataLength * 3 - 1);
    // Skipping an entry must not leave its key open.
    QCOMPARE(reg.openHandles(), 0);
}

// ReadString trims leading blanks and falls back to the default for a missing value, a 300-byte
// value or a missing key. ReadDWORD returns 0xFFFFFFFF as qint32 -1 and falls back for a missing
// value, a string value or an unknown root.
void TestRegistryAccess::readStringAndDword()
{
    MemoryRegistry reg;
    reg.setString(HKLM, "K", "s", "  lead");
    reg.setDword(HKLM, "K", "d", 0xFFFFFFFF);
    reg.setValue(HKLM, "K", "long", RegType::Sz, QByteArray(300, 'a'));
    clsRegistryAccess access(reg);
    QCOMPARE(access.ReadString("HKLM\\K", "s", "def"), QString("lead"));
    QCOMPARE(access.ReadString("HKLM\\K", "missing", "def"), QString("def"));
    QCOMPARE(access.ReadString("HKLM\\K", "long", "def"), QString("def"));
    QCOMPARE(access.ReadString("HKLM\\Nope", "s", "def"), QString("def"));
    QCOMPARE(access.ReadDWORD("HKLM\\K", "d", 9), qint32(-1));
    QCOMPARE(access.ReadDWORD("HKLM\\K", "missing", 9), 9);
    QCOMPARE(access.ReadDWORD("HKLM\\K", "s", 9), 9); // 7 bytes do not fit a DWORD
    QCOMPARE(access.ReadDWORD("BAD\\K", "d", 9), 9);
    // The create-key flag starts true, and the setter switches it.
    QVERIFY(access.CreateKeyIfDoesntExists());
    access.setCreateKeyIfDoesntExists(false);
    QVERIFY(!access.CreateKeyIfDoesntExists());
}

void TestRegistryAccess::everyOpenedKeyIsClosed()
{
    MemoryRegistry reg;
    reg.setString(HKLM, SerialKey, "a", "COM1");
    reg.setDword(HKLM, SerialKey, "b", 3);
    reg.setValue(HKLM, SerialKey, QByteArray(300, 'x'), RegType::Sz, "y");
    clsRegistryAccess access(reg);
    QStringList names;
    QVariantList values;
    access.EnumValues("HKLM\\" + SerialKey, names, values, -1);
    access.ReadString("HKLM\\" + SerialKey, "missing", "");
    access.ReadDWORD("HKLM\\" + SerialKey, "a", 0);
    // The three calls together must open keys at least five times, and none may stay open,
    // including along the path that skips the 300-character name.
    QVERIFY(reg.opens() >= 5);
    QCOMPARE(reg.openHandles(), 0);
}

// SerialDeviceRegistry lists paths taken from the colon-separated RQ517_EXTRA_PORTS variable, but
// only those whose files exist. Each path is listed with a COM text as its value.
void TestRegistryAccess::serialDevicesListWithStableNumbers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath("ttyA");
    const QString b = dir.filePath("ttyB");
    for (const QString& p : {a, b}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The variable lists b, then a missing file, then a. The listing still comes back as a then b,
    // numbered COM1 and COM2.
    qputenv("RQ517_EXTRA_PORTS", (b + ":" + dir.filePath("absent") + ":" + a).toLocal8Bit());
    ComPortNumbers numbers;
    SerialDeviceRegistry reg(numbers, false);
    clsRegistryAccess access(reg);
    QStringList names;
    QVariantList values;
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, names, values, -1), 2);
    QCOMPARE(names, (QStringList{a, b}));
    QCOMPARE(values, (QVariantList{QString("COM1"), QString("COM2")}));
    QCOMPARE(numbers.devicePath(2), b);

    // A device that goes away keeps its number, and so do the others.
    QVERIFY(QFile::remove(a));
    // Once a is removed only b is listed, and it keeps COM2 rather than being renumbered.
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, names, values, -1), 1);
    QCOMPARE(values, QVariantList{QString("COM2")});
    // This backend serves only the SERIALCOMM key, so its parent HARDWARE fails to open.
    QCOMPARE(access.EnumValues("HKLM\\HARDWARE", names, values, -1), -1);
    // Unset so the variable does not leak into later tests.
    qunsetenv("RQ517_EXTRA_PORTS");
}

// The rows pair a device walk result with the names expected in the listing, which is sorted by
// path and numbered in that order. In the last row "/dev/ttyS0" sorts before "/dev/xxx…" and gets
// COM1. The 305-character path gets COM2 and is listed under the name "COM2".
void TestRegistryAccess::serialListingWalksDevicesOnce_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QStringList>("names");
    const QString longPath = "/dev/" + QString(300, 'x');
    QTest::newRow("one") << QStringList{"/dev/ttyS0"} << QStringList{"/dev/ttyS0"};
    QTest::newRow("three") << QStringList{"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0"}
                           << QStringList{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"};
    // A path longer than a value name can hold is listed under its COM text.
    QTest::newRow("path of 305 characters")
        << QStringList{longPath, "/dev/ttyS0"} << QStringList{"/dev/ttyS0", "COM2"};
}

void TestRegistryAccess::serialListingWalksDevicesOnce()
{
    QFETCH(QStringList, devices);
    QFETCH(QStringList, names);
    ComPortNumbers numbers;
    SerialDeviceRegistry reg(numbers);
    int walks = 0;
    // The walk callback counts its calls so the test can assert how often the backend scans for
    // devices.
    reg.setDeviceWalk([&] {
        ++walks;
        return devices;
    });
    bool devChanged = false; // the first listing walks all the same
    // std::exchange returns the flag and resets it, so each change is reported only once.
    reg.setChangeCheck([&] { return std::exchange(devChanged, false); });
    clsRegistryAccess access(reg);
    QStringList listed;
    QVariantList values;
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, listed, values, -1), int(devices.size()));
    QCOMPARE(walks, 1);
    QCOMPARE(listed, names);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(values[i], QVariant(QString("COM%1").arg(i + 1)));
    // Later listings walk only when /dev changed.
    QCOMPARE(access.ReadString("HKLM\\" + SerialKey, names[0], "none"), QString("COM1"));
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, listed, values, -1), int(devices.size()));
    QCOMPARE(walks, 1);
    // A reported change makes the next listing walk again, and the result shrinks by one device.
    devChanged = true;
    devices.removeLast();
    QCOMPARE(access.EnumValues("HKLM\\" + SerialKey, listed, values, -1), int(devices.size()));
    QCOMPARE(walks, 2);
}

// DeviceChangeWatch reports changes to a folder. The first changed() is true, then it is false
// until an entry is created, renamed or removed, and each such change is reported once.
void TestRegistryAccess::deviceChangeWatchSeesNodesComeAndGo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DeviceChangeWatch watch(dir.path());
    QVERIFY(watch.watching());
    QVERIFY(watch.changed()); // nothing known yet
    QVERIFY(!watch.changed());
    const QString node = dir.filePath("ttyUSB0");
    {
        QFile f(node);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("x"), qint64(1)); // writing to an entry is no change of the folder
    }
    QVERIFY(watch.changed());
    QVERIFY(!watch.changed());
    QVERIFY(QFile::rename(node, dir.filePath("ttyUSB1")));
    QVERIFY(watch.changed());
    QVERIFY(QFile::remove(dir.filePath("ttyUSB1")));
    QVERIFY(watch.changed());
    QVERIFY(!watch.changed());

    // A folder that does not exist cannot be watched, and changed() then reports true on every
    // call.
    DeviceChangeWatch none(dir.filePath("absent"));
    QVERIFY(!none.watching());
    QVERIFY(none.changed());
    QVERIFY(none.changed());
}

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRegistryAccess)
#include "tst_registry_access.moc"
