// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/win32/win32_registry.h"

#include <QMap>
#include <windows.h>

namespace rq517 {

namespace {

// Our handles are 32-bit; the system's are pointers. Predefined roots map one to one,
// opened keys get a small number of their own.
QMap<RegHandle, HKEY>& openKeys()
{
    // One map shared by every Win32Registry instance; opened keys stay here from open until
    // closeKey.
    static QMap<RegHandle, HKEY> keys;
    return keys;
}

HKEY toHkey(RegHandle h)
{
    // Roots are sign-extended through LONG into the pointer-sized values the system uses for its
    // predefined keys, so 0x80000002 stays HKEY_LOCAL_MACHINE on 64-bit builds.
    if (h >= 0x80000000u && h <= 0x80000006u)
        return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(h)));
    return openKeys().value(h, nullptr);
}

RegHandle remember(HKEY k)
{
    // Numbers start at 0x1000, above the root range, and are never reused.
    static RegHandle next = 0x1000;
    const RegHandle h = next++;
    openKeys().insert(h, k);
    return h;
}

} // namespace

long Win32Registry::openKey(RegHandle root, const QString& subKey, RegHandle* key)
{
    HKEY k = nullptr;
    const QByteArray sub = subKey.toLocal8Bit();
    // An empty sub-key passes null, which opens the root itself.
    const LONG rc = RegOpenKeyA(toHkey(root), sub.isEmpty() ? nullptr : sub.constData(), &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    *key = remember(k);
    return ERROR_SUCCESS;
}

long Win32Registry::openKeyRead(RegHandle root, const QString& subKey, RegHandle* key)
{
    HKEY k = nullptr;
    const QByteArray sub = subKey.toLocal8Bit();
    const LONG rc = RegOpenKeyExA(toHkey(root), sub.constData(), 0, KEY_READ, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    *key = remember(k);
    return ERROR_SUCCESS;
}

long Win32Registry::enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                              RegEnumEntry* entry)
{
    QByteArray name(nameChars, '\0');
    QByteArray data(dataBytes, '\0');
    // In, the buffer sizes; out, the name characters without terminator and the data bytes
    // written, which trim the zero-filled buffers below.
    DWORD nameLen = DWORD(nameChars);
    DWORD dataLen = DWORD(dataBytes);
    DWORD type = 0;
    const LONG rc = RegEnumValueA(toHkey(key), index, name.data(), &nameLen, nullptr, &type,
                                  reinterpret_cast<LPBYTE>(data.data()), &dataLen);
    if (rc != ERROR_SUCCESS)
        return rc;
    entry->name = name.left(int(nameLen));
    entry->type = type;
    entry->data = data.left(int(dataLen));
    return ERROR_SUCCESS;
}

long Win32Registry::queryValue(RegHandle key, const QString& name, int dataBytes, quint32* type,
                               QByteArray* data)
{
    QByteArray buf(dataBytes, '\0');
    DWORD len = DWORD(dataBytes);
    DWORD t = 0;
    const QByteArray n = name.toLocal8Bit();
    const LONG rc = RegQueryValueExA(toHkey(key), n.constData(), nullptr, &t,
                                     reinterpret_cast<LPBYTE>(buf.data()), &len);
    if (rc != ERROR_SUCCESS)
        return rc;
    *type = t;
    *data = buf.left(int(len));
    return ERROR_SUCCESS;
}

long Win32Registry::closeKey(RegHandle key)
{
    // The entry leaves the map before the close, whatever RegCloseKey returns; a root handle is
    // not in the map and gives ERROR_INVALID_HANDLE.
    HKEY k = openKeys().take(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    return RegCloseKey(k);
}

} // namespace rq517
