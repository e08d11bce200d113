// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace rq517 {

// Status codes of the registry layer, with the values the registry itself uses, so
// that the listing can tell "no more values" from "this value does not fit".
namespace RegStatus {
inline constexpr long Success = 0;
inline constexpr long FileNotFound = 2;
inline constexpr long InvalidHandle = 6;
inline constexpr long MoreData = 234;
inline constexpr long NoMoreItems = 259;
} // namespace RegStatus

namespace RegType {
inline constexpr quint32 None = 0;
inline constexpr quint32 Sz = 1;
inline constexpr quint32 Binary = 3;
inline constexpr quint32 Dword = 4;
} // namespace RegType

using RegHandle = quint32;

// One value as the enumeration hands it over. `name` holds at most the characters the
// name buffer could take, `data` at most the bytes the data buffer could take.
struct RegEnumEntry {
    QByteArray name;
    quint32 type = RegType::None;
    QByteArray data;
};

// The handful of registry calls the value listing needs. Buffer sizes are passed in
// because the layer must report values that do not fit (MoreData) the way the
// registry does, rather than cut them silently.
class RegistryLayer {
public:
    virtual ~RegistryLayer() = default;
    // Opens root\subKey; an empty sub-key opens the root itself.
    virtual long openKey(RegHandle root, const QString& subKey, RegHandle* key) = 0;
    // The same, asking for read access only.
    virtual long openKeyRead(RegHandle root, const QString& subKey, RegHandle* key) = 0;
    // The value at index: Success, MoreData when the name needs nameChars or more
    // characters or the data more than dataBytes bytes, NoMoreItems past the last.
    virtual long enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                           RegEnumEntry* entry) = 0;
    // One value by name: Success, FileNotFound, or MoreData when it needs more than
    // dataBytes bytes.
    virtual long queryValue(RegHandle key, const QString& name, int dataBytes, quint32* type,
                            QByteArray* data) = 0;
    virtual long closeKey(RegHandle key) = 0;
};

} // namespace rq517
