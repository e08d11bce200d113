// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registry/registry_layer.h"

#include <QMap>
#include <QString>
#include <vector>

namespace rq517 {

// A registry held in memory, for tests and for systems without one. Keys are found by
// root handle and sub-key path without regard to case; values keep the order in which
// they were set, which is their enumeration order.
class MemoryRegistry : public RegistryLayer {
public:
    struct Value {
        QByteArray name;
        quint32 type;
        QByteArray data;
    };

    void addKey(RegHandle root, const QString& subKey);
    void removeKey(RegHandle root, const QString& subKey);
    // Creates the key when needed; replaces a value of the same name.
    void setValue(RegHandle root, const QString& subKey, const QByteArray& name, quint32 type,
                  const QByteArray& data);
    // A string value as the registry keeps it: the text and its terminating NUL.
    void setString(RegHandle root, const QString& subKey, const QByteArray& name,
                   const QByteArray& text);
    void setDword(RegHandle root, const QString& subKey, const QByteArray& name, quint32 v);
    void removeValue(RegHandle root, const QString& subKey, const QByteArray& name);

    // Keys opened and not yet closed: every service must close what it opened.
    int openHandles() const { return int(m_open.size()); }
    int opens() const { return m_opens; }

    long openKey(RegHandle root, const QString& subKey, RegHandle* key) override;
    long openKeyRead(RegHandle root, const QString& subKey, RegHandle* key) override;
    long enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                   RegEnumEntry* entry) override;
    long queryValue(RegHandle key, const QString& name, int dataBytes, quint32* type,
                    QByteArray* data) override;
    long closeKey(RegHandle key) override;

private:
    static QString keyId(RegHandle root, const QString& subKey);
    bool isRoot(RegHandle h) const;

    QMap<QString, std::vector<Value>> m_keys;
    QMap<RegHandle, QString> m_open;
    RegHandle m_next = 0x1000;
    int m_opens = 0;
};

} // namespace rq517
