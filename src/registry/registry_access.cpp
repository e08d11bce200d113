// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/registry_access.h"

#include <array>

namespace rq517 {

namespace {

// Buffer sizes of the listing and of the single-value reads.
constexpr int NameBufferChars = 255;
constexpr int DataBufferBytes = 255;

// Indices past this are not asked for: a layer that never says "no more items" must not
// keep the listing going for ever.
constexpr quint32 MaxValueIndex = 65536;

struct RootName {
    const char* shortName;
    const char* longName;
    RegHandle handle;
};

// The order matters only for the replacement of long names.
constexpr std::array<RootName, 7> Roots{{
    {"HKCU", "HKEY_CURRENT_USER", clsRegistryAccess::HKEY_CURRENT_USER},
    {"HKLM", "HKEY_LOCAL_MACHINE", clsRegistryAccess::HKEY_LOCAL_MACHINE},
    {"HKCR", "HKEY_CLASSES_ROOT", clsRegistryAccess::HKEY_CLASSES_ROOT},
    {"HKUS", "HKEY_USERS", clsRegistryAccess::HKEY_USERS},
    {"HKPD", "HKEY_PERFORMANCE_DATA", clsRegistryAccess::HKEY_PERFORMANCE_DATA},
    {"HKDD", "HKEY_DYN_DATA", clsRegistryAccess::HKEY_DYN_DATA},
    {"HKCC", "HKEY_CURRENT_CONFIG", clsRegistryAccess::HKEY_CURRENT_CONFIG},
}};

QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// Registry texts are in the ANSI code page; Latin-1 keeps every byte as one character.
QString ansiText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

RegHandle clsRegistryAccess::ParseKeyPath(QString& path, QString& subKey)
{
    for (const RootName& r : Roots)
        path.replace(QLatin1String(r.longName), QLatin1String(r.shortName), Qt::CaseInsensitive);

    QString rootText;
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        rootText = path.left(4).toUpper();
        subKey = path.mid(slash + 1);
    } else {
        rootText = path.toUpper();
        subKey.clear();
    }

    RegHandle root = 0;
    for (const RootName& r : Roots) {
        if (rootText == QLatin1String(r.shortName))
            root = r.handle;
    }
    m_root = root;
    m_subKey = subKey;
    return root;
}

bool clsRegistryAccess::openForRead(const QString& sPath, RegHandle* key)
{
    QString path = sPath;
    QString sub;
    const RegHandle root = ParseKeyPath(path, sub);
    if (root == 0)
        return false;
    RegHandle h = 0;
    if (m_layer.openKeyRead(root, sub, &h) != RegStatus::Success)
        return false;
    m_key = h;
    *key = h;
    return true;
}

int clsRegistryAccess::EnumValues(const QString& sPath, QStringList& sName, QVariantList& sValue,
                                  int OnlyType)
{
    QString path = sPath;
    QString sub;
    const RegHandle root = ParseKeyPath(path, sub);
    if (root == 0)
        return -1;
    RegHandle key = 0;
    if (m_layer.openKey(root, sub, &key) != RegStatus::Success)
        return -1;

    sName.clear();
    sValue.clear();
    int count = 0;
    for (quint32 index = 0; index < MaxValueIndex; ++index) {
        RegEnumEntry e;
        const long rc = m_layer.enumValue(key, index, NameBufferChars, DataBufferBytes, &e);
        if (rc == RegStatus::NoMoreItems)
            break;
        // A value whose name or data does not fit the buffers cannot be listed
        // faithfully: pass over it and go on with the next one.
        if (rc == RegStatus::MoreData)
            continue;
        // Any other failure would repeat at every later index; what was listed stands.
        if (rc != RegStatus::Success)
            break;
        if (OnlyType != -1 && quint32(OnlyType) != e.type)
            continue;

        const QString name = trimBlanks(ansiText(e.name));
        QVariant value;
        switch (e.type) {
        case RegType::Sz:
            value = ReadString(sPath, name, QString());
            break;
        case RegType::Dword:
            value = ReadDWORD(sPath, name, 0);
            break;
        case RegType::Binary:
            value = e.data.isEmpty() ? QString() : trimBlanks(BinToStr(e.data));
            break;
        default:
            break;
        }
        sName.append(name);
        sValue.append(value);
        ++count;
    }
    m_layer.closeKey(key);
    return count;
}

QString clsRegistryAccess::ReadString(const QString& sPath, const QString& sName,
                                      const QString& sDefault)
{
    RegHandle key = 0;
    if (!openForRead(sPath, &key))
        return sDefault;
    quint32 type = RegType::None;
    QByteArray data;
    const long rc = m_layer.queryValue(key, sName, DataBufferBytes, &type, &data);
    m_layer.closeKey(key);
    if (rc != RegStatus::Success)
        return sDefault;
    // Only a terminating NUL is dropped: a value stored without one, or empty, keeps
    // all of its characters.
    if (data.endsWith('\0'))
        data.chop(1);
    QString text = ansiText(data);
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == QLatin1Char(' '))
        ++lead;
    return text.mid(lead);
}

qint32 clsRegistryAccess::ReadDWORD(const QString& sPath, const QString& sName, qint32 lDefault)
{
    RegHandle key = 0;
    if (!openForRead(sPath, &key))
        return lDefault;
    quint32 type = RegType::None;
    QByteArray data;
    const long rc = m_layer.queryValue(key, sName, 4, &type, &data);
    m_layer.closeKey(key);
    if (rc != RegStatus::Success)
        return lDefault;
    // Little-endian, as the registry stores a DWORD; shorter data fills with zeros.
    quint32 v = 0;
    for (int i = 0; i < 4 && i < data.size(); ++i)
        v |= quint32(quint8(data[i])) << (8 * i);
    return qint32(v);
}

QString clsRegistryAccess::BinToStr(const QByteArray& sStr)
{
    QString out;
    out.reserve(sStr.size() * 3);
    static const char Hex[] = "0123456789ABCDEF";
    for (char c : sStr) {
        const quint8 b = quint8(c);
        out += QLatin1Char(' ');
        out += QLatin1Char(Hex[b >> 4]);
        out += QLatin1Char(Hex[b & 0x0F]);
    }
    return out;
}

} // namespace rq517
