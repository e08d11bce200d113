// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/sim_serial_ops.h"

namespace rq517 {

namespace {
// 10 bits a byte at 9,600 bit/s.
constexpr qint64 ByteUs = 10'000'000 / 9600;
} // namespace

// Reuses the port's entry when it already exists, so its counters, failure flags and queues carry
// over. Only a Board port ever calls `receive` on the stored model; it happens in `sio_write`.
void SimSerialOps::addBoard(int port, BoardModel* board)
{
    Port& p = m_ports[port];
    p.kind = Kind::Board;
    p.board = board;
}

// A Mute port opens and accepts writes, but `sio_write` returns before any reply is queued. Only
// injected bytes ever arrive on it.
void SimSerialOps::addMute(int port)
{
    m_ports[port].kind = Kind::Mute;
}

// `sio_open` copies `why` into `lastFailure` on every attempt, so `openFailure` reports it after
// each refused open.
void SimSerialOps::addUnopenable(int port, OpenProblem why)
{
    m_ports[port].kind = Kind::Unopenable;
    m_ports[port].refusal = why;
}

// An unknown port yields a default `Port`, so the problem is None. For example, port 4 after
// `failOp(4, Op::Open)` and an open gives {Other, "COM4", "input/output error"}. The other
// problems carry an empty detail.
OpenFailure SimSerialOps::openFailure(int port) const
{
    const OpenProblem p = m_ports.value(port).lastFailure;
    return {p, QStringLiteral("COM%1").arg(port),
            p == OpenProblem::Other ? QStringLiteral("input/output error") : QString()};
}

// Flags are read through `fails()`. `sio_getch`, `sio_lstatus` and the two time-out setters never
// consult them.
void SimSerialOps::failOp(int port, Op op, bool fail)
{
    m_ports[port].failing[op] = fail;
}

// `update` runs first so that replies already due land in `rx` ahead of the injected bytes,
// keeping arrival order. A closed or gone port drops the bytes.
void SimSerialOps::inject(int port, const QByteArray& bytes)
{
    if (Port* p = update(port); p && p->open && !p->gone)
        p->rx.append(bytes);
}

void SimSerialOps::unplug(int port)
{
    if (Port* p = update(port))
        p->gone = true;
}

// The count goes down only in `sio_write`. When it reaches zero there, `goneAtUs` is set from that
// write's time. An `n` of 0 or less never schedules an unplug.
void SimSerialOps::unplugAfterWrite(int port, int n, int ms)
{
    if (Port* p = update(port)) {
        p->writesUntilUnplug = n;
        p->unplugDelayMs = ms;
    }
}

// The static empty vector keeps the returned reference valid for an unknown port without creating
// an entry.
const std::vector<QByteArray>& SimSerialOps::written(int port) const
{
    static const std::vector<QByteArray> none;
    auto it = m_ports.constFind(port);
    return it == m_ports.constEnd() ? none : it->written;
}

// Every `sio_` call passes through here, so the passing of clock time only shows up at calls.
// `pending` is kept in nondecreasing `dueUs` order by `sio_write`, so the loop can stop at the
// first byte not yet due. Due bytes move into `rx` before `gone` is set, so a hang-up at time T
// still delivers the bytes due by T.
SimSerialOps::Port* SimSerialOps::update(int port)
{
    auto it = m_ports.find(port);
    if (it == m_ports.end())
        return nullptr;
    Port& p = *it;
    const qint64 now = nowUs();
    while (!p.pending.empty() && p.pending.front().dueUs <= now) {
        p.rx.append(p.pending.front().byte);
        p.pending.pop_front();
    }
    if (p.goneAtUs >= 0 && now >= p.goneAtUs)
        p.gone = true;
    return &p;
}

int SimSerialOps::sio_open(int port)
{
    Port* p = update(port);
    if (!p)
        return SioError::BadPort;
    // The reset makes `openFailure` describe only this attempt.
    p->lastFailure = OpenProblem::None;
    // Checks run in a fixed order. For example, an unplugged port that is still open reports
    // NoSuchDevice, not InUse.
    if (p->kind == Kind::Unopenable)
        p->lastFailure = p->refusal;
    else if (p->gone)
        p->lastFailure = OpenProblem::NoSuchDevice;
    else if (p->open)
        p->lastFailure = OpenProblem::InUse;
    else if (fails(*p, Op::Open))
        p->lastFailure = OpenProblem::Other;
    if (p->lastFailure != OpenProblem::None)
        return SioError::OpenFailed;
    p->open = true;
    ++p->opens;
    return 0;
}

int SimSerialOps::sio_ioctl(int port, int baud, int mode)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    // A wrong line setting returns BadParameter without touching `lastFailure`.
    if (baud != SioCode::Baud9600 || mode != SioCode::Mode8N1)
        return SioError::BadParameter;
    if (fails(*p, Op::Ioctl) || p->gone) {
        p->lastFailure = OpenProblem::Other;
        return SioError::IoFailed;
    }
    return 0;
}

int SimSerialOps::sio_SetReadTimeouts(int port, int, int)
{
    Port* p = update(port);
    return p && p->open ? 0 : SioError::BadPort;
}

int SimSerialOps::sio_SetWriteTimeouts(int port, int)
{
    Port* p = update(port);
    return p && p->open ? 0 : SioError::BadPort;
}

int SimSerialOps::sio_flush(int port, int func)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    if (p->gone || fails(*p, Op::Flush))
        return SioError::IoFailed;
    // Only `rx` is cleared. Reply bytes still in `pending` are kept and arrive later.
    if (func == SioCode::FlushInput || func == SioCode::FlushBoth)
        p->rx.clear();
    return 0;
}

int SimSerialOps::sio_write(int port, const char* buf, int len)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    if (p->gone || fails(*p, Op::Write))
        return SioError::IoFailed;
    const QByteArray data(buf, len);
    p->written.push_back(data);
    // When the count is already 0 or below, nothing is decremented.
    if (p->writesUntilUnplug > 0 && --p->writesUntilUnplug == 0)
        p->goneAtUs = nowUs() + qint64(p->unplugDelayMs) * 1000;
    if (p->kind != Kind::Board)
        return len;

    const QByteArray reply = p->board->receive(data);
    const qint64 now = nowUs();
    // `ByteUs` is 10,000,000 / 9600 = 1041 µs in integer division. Paced, an 8-byte request with
    // 2000 µs latency makes the first reply byte due at now + 8×1041 + 2000 = now + 10,328 µs, and
    // each later byte 1041 µs after the one before.
    qint64 due = m_paced ? now + len * ByteUs + m_latencyUs : now;
    // A reply never overlaps one still pending: it starts at least one byte time after the last
    // queued byte.
    if (!p->pending.empty())
        due = qMax(due, p->pending.back().dueUs + (m_paced ? ByteUs : 0));
    for (char c : reply) {
        p->pending.push_back({due, c});
        if (m_paced)
            due += ByteUs;
    }
    // The port is set to vanish when its last reply byte lands. Only the first hang-up time is
    // kept.
    if (p->board->hungUp() && p->goneAtUs < 0)
        p->goneAtUs = p->pending.empty() ? now : p->pending.back().dueUs;
    // Unpaced replies are due at once, so this moves them into `rx` before returning.
    update(port);
    return len;
}

int SimSerialOps::sio_iqueue(int port)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    if (p->gone || fails(*p, Op::Iqueue))
        return SioError::IoFailed;
    return int(p->rx.size());
}

int SimSerialOps::sio_read(int port, char* buf, int len)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    if (p->gone || fails(*p, Op::Read))
        return SioError::IoFailed;
    // Returns fewer than `len` bytes when fewer are queued, and 0 when `rx` is empty.
    const int n = qMin(len, int(p->rx.size()));
    memcpy(buf, p->rx.constData(), size_t(n));
    p->rx.remove(0, n);
    return n;
}

int SimSerialOps::sio_getch(int port)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    if (p->gone)
        return SioError::IoFailed;
    if (p->rx.isEmpty())
        return SioError::NoData;
    // The `quint8` cast keeps bytes of 0x80 and above positive. For example, 0xFF returns 255 and
    // cannot be mistaken for a negative error code.
    const int c = quint8(p->rx[0]);
    p->rx.remove(0, 1);
    return c;
}

int SimSerialOps::sio_lstatus(int port)
{
    Port* p = update(port);
    return p && p->open ? 0 : SioError::BadPort;
}

int SimSerialOps::sio_close(int port)
{
    Port* p = update(port);
    if (!p || !p->open)
        return SioError::BadPort;
    // The port is closed and counted even when Close is set to fail. Dropping `rx` and `pending`
    // makes a reopen start with nothing waiting.
    p->open = false;
    ++p->closes;
    p->rx.clear();
    p->pending.clear();
    return fails(*p, Op::Close) ? SioError::IoFailed : 0;
}

} // namespace rq517
