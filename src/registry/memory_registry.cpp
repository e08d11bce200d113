// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/memory_registry.h"

namespace rq517 {

// The key's identity is the root in hex, a backslash and the upper-cased sub-key without trailing
// backslashes, so lookups ignore case: root 0x80000002 with "Hardware\DeviceMap\" gives
// "80000002\HARDWARE\DEVICEMAP".
QString MemoryRegistry::keyId(RegHandle root, const QString& subKey)
{
    QString sub = subKey;
    while (sub.endsWith(QLatin1Char('\\')))
        sub.chop(1);
    return QString::number(root, 16) + QLatin1Char('\\') + sub.toUpper();
}

bool MemoryRegistry::isRoot(RegHandle h) const
{
    // Only the seven predefined roots qualify; handles from openKey start at 0x1000, so a key
    // cannot be opened relative to an opened key (InvalidHandle).
    return h >= 0x80000000u && h <= 0x80000006u;
}

void MemoryRegistry::addKey(RegHandle root, const QString& subKey)
{
    // Indexing inserts an empty value list when the key is new and leaves the values of an
    // existing key as they are.
    m_keys[keyId(root, subKey)];
}

void MemoryRegistry::removeKey(RegHandle root, const QString& subKey)
{
    // Handles already open on the key keep its id; their later reads find an empty list, so
    // enumValue gives NoMoreItems and queryValue FileNotFound.
    m_keys.remove(keyId(root, subKey));
}

void MemoryRegistry::setValue(RegHandle root, const QString& subKey, const QByteArray& name,
                              quint32 type, const QByteArray& data)
{
    auto& values = m_keys[keyId(root, subKey)];
    for (Value& v : values) {
        // A name matching without regard to case is replaced in place, so its enumeration position
        // stays while the stored spelling becomes the new one.
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v = {name, type, data};
            return;
        }
    }
    values.push_back({name, type, data});
}

void MemoryRegistry::setString(RegHandle root, const QString& subKey, const QByteArray& name,
                               const QByteArray& text)
{
    QByteArray data = text;
    data.append('\0');
    setValue(root, subKey, name, RegType::Sz, data);
}

void MemoryRegistry::setDword(RegHandle root, const QString& subKey, const QByteArray& name,
                              quint32 v)
{
    QByteArray data(4, '\0');
    // Little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        data[i] = char((v >> (8 * i)) & 0xFF);
    setValue(root, subKey, name, RegType::Dword, data);
}

void MemoryRegistry::removeValue(RegHandle root, const QString& subKey, const QByteArray& name)
{
    auto it = m_keys.find(keyId(root, subKey));
    if (it == m_keys.end())
        return;
    std::erase_if(*it,
                  [&](const Value& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
}

long MemoryRegistry::openKey(RegHandle root, const QString& subKey, RegHandle* key)
{
    if (!isRoot(root))
        return RegStatus::InvalidHandle;
    const QString id = keyId(root, subKey);
    // A root key always exists, with or without values.
    if (!subKey.isEmpty() && !m_keys.contains(id))
        return RegStatus::FileNotFound;
    // Handle numbers only grow and are never reused; opening the same key twice gives two handles,
    // and m_opens counts every open, closed or not.
    const RegHandle h = m_next++;
    m_open.insert(h, id);
    ++m_opens;
    *key = h;
    return RegStatus::Success;
}

long MemoryRegistry::openKeyRead(RegHandle root, const QString& subKey, RegHandle* key)
{
    return openKey(root, subKey, key);
}

long MemoryRegistry::enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                               RegEnumEntry* entry)
{
    auto it = m_open.find(key);
    if (it == m_open.end())
        return RegStatus::InvalidHandle;
    // A copy by key id, so a key removed after opening lists nothing.
    const auto values = m_keys.value(*it);
    if (index >= values.size())
        return RegStatus::NoMoreItems;
    const Value& v = values[index];
    // The name buffer also holds the terminator.
    if (v.name.size() >= nameChars || v.data.size() > dataBytes)
        return RegStatus::MoreData;
    *entry = {v.name, v.type, v.data};
    return RegStatus::Success;
}

long MemoryRegistry::queryValue(RegHandle key, const QString& name, int dataBytes, quint32* type,
                                QByteArray* data)
{
    auto it = m_open.find(key);
    if (it == m_open.end())
        return RegStatus::InvalidHandle;
    for (const Value& v : m_keys.value(*it)) {
        // Names are taken as Latin-1 and compared without regard to case; only the data size is
        // checked against the buffer here.
        if (QString::fromLatin1(v.name).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (v.data.size() > dataBytes)
            return RegStatus::MoreData;
        *type = v.type;
        *data = v.data;
        return RegStatus::Success;
    }
    return RegStatus::FileNotFound;
}

long MemoryRegistry::closeKey(RegHandle key)
{
    // Closing a handle that is unknown or already closed gives InvalidHandle; the count of opens
    // is not lowered.
    return m_open.remove(key) > 0 ? RegStatus::Success : RegStatus::InvalidHandle;
}

} // namespace rq517
