// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registry/registry_layer.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace rq517 {

// Lists the values of one registry key by a path text such as
// "HKLM\HARDWARE\DEVICEMAP\SERIALCOMM". One instance is shared by every caller; the
// registry itself sits behind RegistryLayer.
class clsRegistryAccess {
public:
    static constexpr RegHandle HKEY_CLASSES_ROOT = 0x80000000u;
    static constexpr RegHandle HKEY_CURRENT_USER = 0x80000001u;
    static constexpr RegHandle HKEY_LOCAL_MACHINE = 0x80000002u;
    static constexpr RegHandle HKEY_USERS = 0x80000003u;
    static constexpr RegHandle HKEY_PERFORMANCE_DATA = 0x80000004u;
    static constexpr RegHandle HKEY_CURRENT_CONFIG = 0x80000005u;
    static constexpr RegHandle HKEY_DYN_DATA = 0x80000006u;

    explicit clsRegistryAccess(RegistryLayer& layer) : m_layer(layer) {}

    // Lists the values of key sPath whose type is OnlyType (-1: all). sValue(i) is a
    // QString for REG_SZ and REG_BINARY, a qint32 for REG_DWORD, an invalid QVariant
    // for any other type. Returns the number of entries, or -1 when the key cannot be
    // opened; then both lists are left as they were.
    int EnumValues(const QString& sPath, QStringList& sName, QVariantList& sValue, int OnlyType);
    QString ReadString(const QString& sPath, const QString& sName, const QString& sDefault);
    qint32 ReadDWORD(const QString& sPath, const QString& sName, qint32 lDefault);
    // " 01 AB" for the bytes 0x01 0xAB; empty for an empty input.
    static QString BinToStr(const QByteArray& sStr);

    bool CreateKeyIfDoesntExists() const { return m_createKeyIfDoesntExists; }
    void setCreateKeyIfDoesntExists(bool offon) { m_createKeyIfDoesntExists = offon; }

    // The root handle and sub-key of the last path parsed.
    RegHandle rootHandle() const { return m_root; }
    QString subKey() const { return m_subKey; }
    RegHandle keyHandle() const { return m_key; }

private:
    RegHandle ParseKeyPath(QString& path, QString& subKey);
    bool openForRead(const QString& sPath, RegHandle* key);

    RegistryLayer& m_layer;
    RegHandle m_root = 0;
    QString m_subKey;
    RegHandle m_key = 0;
    bool m_createKeyIfDoesntExists = true;
};

} // namespace rq517
