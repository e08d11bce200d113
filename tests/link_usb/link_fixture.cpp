// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_fixture.h"

namespace rq517::test {

namespace {
const QString SerialKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");
}

// Before this body runs, the members have built the registry, the serial layer and the board. The
// body puts the board on COM3, lists it, and sets BoardPort and PortCount the way a finished
// discovery would, so tests start with the board already found.
LinkFixture::LinkFixture()
{
    registry.addKey(clsRegistryAccess::HKEY_LOCAL_MACHINE, SerialKey);
    sio.addBoard(BoardCom, &board);
    listPort(BoardCom);
    link.BoardPort = BoardCom;
    link.PortCount = 1;
}

void LinkFixture::listPort(int port)
{
    // The value name is \Device\Serial plus the port number, and its data is COM plus the number;
    // unlistPort removes by the same name, so both must build it alike.
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, SerialKey,
                       "\\Device\\Serial" + QByteArray::number(port),
                       "COM" + QByteArray::number(port));
}

void LinkFixture::unlistPort(int port)
{
    registry.removeValue(clsRegistryAccess::HKEY_LOCAL_MACHINE, SerialKey,
                         "\\Device\\Serial" + QByteArray::number(port));
}

PagerImage LinkFixture::pattern(int seed)
{
    PagerImage img;
    for (int i = 0; i < PagerImage::Size; ++i)
        img[i] = quint8((i * 37 + seed * 11 + 5) & 0xFF);
    return img;
}

void LinkFixture::loadBoard(const PagerImage& image)
{
    for (int i = 0; i < PagerImage::Size; ++i)
        board.memory()[size_t(i)] = image[i];
}

PagerImage LinkFixture::boardMemory() const
{
    PagerImage img;
    for (int i = 0; i < PagerImage::Size; ++i)
        img[i] = board.memory()[size_t(i)];
    return img;
}

} // namespace rq517::test
