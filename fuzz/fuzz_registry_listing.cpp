// SPDX-License-Identifier: GPL-3.0-or-later
// The registry value listing over a random in-memory registry: the listing returns the
// values that fit its buffers and match the type asked for, in order, with their names
// trimmed and their data decoded by type; a key that cannot be opened leaves the lists
// as they were; every key opened is closed again.
#include "fuzz_check.h"

#include "registry/memory_registry.h"
#include "registry/registry_access.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

using namespace rq517;

namespace {

const QString Sub = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

QString trimBlanks(QString s)
{
    while (s.startsWith(' '))
        s.remove(0, 1);
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

QVariant expectedValue(const MemoryRegistry::Value& v)
{
    switch (v.type) {
    case RegType::Sz: {
        QByteArray d = v.data;
        if (d.endsWith('\0'))
            d.chop(1);
        QString s = QString::fromLatin1(d);
        while (s.startsWith(' '))
            s.remove(0, 1);
        return s;
    }
    case RegType::Dword: {
        if (v.data.size() > 4)
            return qint32(0); // does not fit the four-byte read: the default
        quint32 x = 0;
        for (int i = 0; i < v.data.size(); ++i)
            x |= quint32(quint8(v.data[i])) << (8 * i);
        return qint32(x);
    }
    case RegType::Binary: {
        if (v.data.isEmpty())
            return QString();
        QString s;
        for (char c : v.data)
            s += QString::asprintf(" %02X", quint8(c));
        return s.mid(1);
    }
    default:
        return QVariant();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    MemoryRegistry registry;
    const bool keyExists = in.ConsumeIntegralInRange(0, 7) != 0;
    if (keyExists)
        registry.addKey(clsRegistryAccess::HKEY_LOCAL_MACHINE, Sub);
    const int pathForm = in.ConsumeIntegralInRange(0, 3);
    const int onlyType = in.ConsumeIntegralInRange(-1, 5);

    // Values as set, one per name: a later value of the same name replaces the earlier.
    std::vector<MemoryRegistry::Value> values;
    const int count = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const bool longName = in.ConsumeIntegralInRange(0, 15) == 0;
        const bool longData = in.ConsumeIntegralInRange(0, 15) == 0;
        const std::string name = in.ConsumeRandomLengthString(longName ? 400 : 24);
        const quint32 type = in.ConsumeIntegralInRange<quint32>(0, 5);
        const std::string bytes = in.ConsumeRandomLengthString(longData ? 400 : 12);
        MemoryRegistry::Value v{QByteArray::fromStdString(name), type,
                                QByteArray::fromStdString(bytes)};
        if (!keyExists)
            continue;
        registry.setValue(clsRegistryAccess::HKEY_LOCAL_MACHINE, Sub, v.name, v.type, v.data);
        bool replaced = false;
        for (auto& old : values) {
            if (old.name.compare(v.name, Qt::CaseInsensitive) == 0) {
                old = v;
                replaced = true;
            }
        }
        if (!replaced)
            values.push_back(v);
    }

    const QString paths[] = {"HKLM\\" + Sub, "HKEY_LOCAL_MACHINE\\" + Sub, "hklm\\" + Sub,
                             "HKXX\\" + Sub};
    const QString path = paths[pathForm];
    const bool opens = keyExists && pathForm != 3;

    clsRegistryAccess access(registry);
    QStringList names{"before"};
    QVariantList listed{42};
    const int n = access.EnumValues(path, names, listed, onlyType);
    FUZZ_CHECK(registry.openHandles() == 0, "every key opened is closed");
    if (!opens) {
        FUZZ_CHECK(n == -1, "a key that cannot be opened gives -1");
        FUZZ_CHECK(names == QStringList{"before"} && listed == QVariantList{42},
                   "a key that cannot be opened leaves the lists alone");
        return 0;
    }
    FUZZ_CHECK(n == names.size() && n == listed.size(), "count and lists agree");

    int k = 0;
    for (const auto& v : values) {
        if (v.name.size() >= 255 || v.data.size() > 255)
            continue; // does not fit the buffers: passed over
        if (onlyType != -1 && quint32(onlyType) != v.type)
            continue;
        FUZZ_CHECK(k < n, "every fitting value of the type is listed");
        const QString name = trimBlanks(QString::fromLatin1(v.name));
        FUZZ_CHECK(names[k] == name, "names in order, trimmed");
        // The value is read again by its trimmed name; compare only where that name
        // points back at this value alone.
        int matches = 0;
        for (const auto& w : values)
            matches += QString::fromLatin1(w.name).compare(name, Qt::CaseInsensitive) == 0;
        if (matches == 1 && QString::fromLatin1(v.name) == name)
            FUZZ_CHECK(listed[k] == expectedValue(v), "value decoded by its type");
        ++k;
    }
    FUZZ_CHECK(k == n, "nothing listed beyond the fitting values");
    return 0;
}
