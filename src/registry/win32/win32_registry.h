// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registry/registry_layer.h"

namespace rq517 {

// The Windows registry itself, through its ANSI calls.
class Win32Registry : public RegistryLayer {
public:
    // Each call returns the system's status code unchanged, which the RegStatus values mirror;
    // opened keys are known by numbers from 0x1000 up, roots by their predefined values.
    long openKey(RegHandle root, const QString& subKey, RegHandle* key) override;
    long openKeyRead(RegHandle root, const QString& subKey, RegHandle* key) override;
    long enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                   RegEnumEntry* entry) override;
    long queryValue(RegHandle key, const QString& name, int dataBytes, quint32* type,
                    QByteArray* data) override;
    long closeKey(RegHandle key) override;
};

} // namespace rq517
