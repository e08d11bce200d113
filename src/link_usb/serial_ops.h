// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace rq517 {

// Failure results of the serial operations; every result below zero is a failure.
namespace SioError {
inline constexpr int BadPort = -1;    // no such port, or not open in this program
inline constexpr int NoData = -2;     // sio_getch: no byte waits
inline constexpr int OpenFailed = -3; // the device refused to open, or is open already
inline constexpr int BadParameter = -4;
inline constexpr int IoFailed = -5; // the device failed or went away
} // namespace SioError

// Codes of sio_ioctl. The board needs only 9,600 bit/s with 8 data bits, no parity and
// one stop bit.
namespace SioCode {
inline constexpr int Baud9600 = 12;
inline constexpr int Mode8N1 = 3;
inline constexpr int FlushInput = 0;
inline constexpr int FlushOutput = 1;
inline constexpr int FlushBoth = 2;
} // namespace SioCode

// Why a port could not be opened, as far as the system tells.
enum class OpenProblem {
    None,
    NoSuchDevice,
    NotSerialPort,
    PermissionDenied,
    InUse,
    Other, // detail says what the system said
};

struct OpenFailure {
    OpenProblem problem = OpenProblem::None;
    QString device; // the path the open was given
    QString detail; // the system's own words, for Other
};

// One line for the user: "cannot open DEVICE: REASON".
QString openFailureText(const OpenFailure& failure);

// The serial-port operations of the board link, by COM port number (1 for COM1).
// Results below zero mean failure. A port is opened for one probe or transfer and
// closed again at its end.
class SerialOps {
public:
    virtual ~SerialOps() = default;
    // 0 when the port is now open.
    virtual int sio_open(int port) = 0;
    // 0 on success.
    virtual int sio_ioctl(int port, int baud, int mode) = 0;
    virtual int sio_SetReadTimeouts(int port, int totalMs, int intervalMs) = 0;
    virtual int sio_SetWriteTimeouts(int port, int totalMs) = 0;
    virtual int sio_flush(int port, int func) = 0;
    // Sends the whole buffer; the number of bytes sent.
    virtual int sio_write(int port, const char* buf, int len) = 0;
    // Received bytes waiting.
    virtual int sio_iqueue(int port) = 0;
    // Copies up to len waiting bytes; the number copied.
    virtual int sio_read(int port, char* buf, int len) = 0;
    // The next waiting byte (0 to 255) at once, or a negative value when none waits.
    virtual int sio_getch(int port) = 0;
    // Not negative while this program has the port open.
    virtual int sio_lstatus(int port) = 0;
    virtual int sio_close(int port) = 0;

    // Why the last sio_open or sio_ioctl of this port failed; problem None when it did
    // not fail or the layer cannot tell.
    virtual OpenFailure openFailure(int port) const = 0;
};

} // namespace rq517
