// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "common/port_type.h"
#include "common/progress.h"
#include "common/transfer_outcome.h"
#include "image/pager_image.h"
#include "link_lpt/port_io.h"
#include "link_usb/serial_ops.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace rq517 {

// Where a lane's pager stands. Failed keeps the lane: its board still answers and takes
// the next pager. Ended is final: the board went away or the lane was ended.
enum class LaneState { Starting, Waiting, Writing, Verifying, Done, Failed, Ended };

// "waiting for a pager", "writing", "verifying", "done", "failed", "ended".
QString laneStateText(LaneState state);

// The board a lane drives.
struct LaneBoard {
    PortType type = PortType::USB;
    // USB: the serial device (best its /dev/serial/by-id name); LPT: /dev/parportN.
    QString device;
    // The name the views and the ledger show: the by-id name when there is one, else the
    // device. Empty: worked out from device.
    QString name;
    // LPT: the port's base when known; 0: the base the system gives the device.
    quint16 lptBase = 0;

    QString shownName() const { return name.isEmpty() ? device : name; }
};

// The bar of a lane's transfer, as the progress window shows it.
struct LaneProgress {
    int position = 0;
    int maximum = 1;
    BarColor color = BarColor::Purple;
    QString phase; // "Writing Now.......", "Verifying Now....."
};

// What one lane's links run on. Every part left empty is the real one: the system's
// monotonic clock, the machine's serial devices, the parallel-port device. The parts are
// made on the lane's own thread and used only there.
struct LaneHardware {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SerialOps> serial;
    std::unique_ptr<PortIO> portIO;
    // Anything else the parts need to outlive (a simulated board the serial layer talks to).
    std::shared_ptr<void> keepAlive;
};
using LaneHardwareFactory = std::function<LaneHardware(const LaneBoard&)>;

struct LaneOptions {
    // A series write is not verified; a lane asked to verify reads each pager back.
    bool verify = false;
};

class LaneWorker;

// One programmer board with its own links and clock on its own thread, one transfer at a
// time. It reports by queued signals, as values; it never shows a message. The serial
// layer of a USB lane knows only the lane's own device, as COM number Lane::ComNumber, so
// no probe or transfer of this lane can reach another port.
class Lane : public QObject {
    Q_OBJECT
public:
    static constexpr int ComNumber = 1;

    // hardware: empty for the real devices (see LaneHardware).
    Lane(int id, LaneBoard board, LaneOptions options = {}, LaneHardwareFactory hardware = {},
         QObject* parent = nullptr);
    // Waits for a transfer under way to end (it ends by itself, at the latest by its
    // time-outs), then ends the thread.
    ~Lane() override;
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    int id() const { return m_id; }
    const LaneBoard& board() const { return m_board; }
    LaneState state() const { return m_state; }
    // Why the lane failed or ended; empty otherwise.
    const QString& reason() const { return m_reason; }
    // A transfer (or the start's board check) is under way.
    bool busy() const { return m_busy; }
    // Waiting, Done or Failed, and not busy: the lane takes a pager.
    bool ready() const;

    // Starts the thread and checks the board on the lane's own port: Waiting when it
    // answers, Ended with the reason when not.
    void start();
    // Writes image into the pager in the board (and reads it back when the options ask).
    // False when the lane cannot take a pager now (not ready); else transferFinished
    // follows, with ticket.
    bool write(const PagerImage& image, qint64 ticket);
    // No more pagers: Ended with reason at once when idle, else when the transfer under way
    // has ended (transferFinished still comes).
    void end(const QString& reason);
    // The board went away (the scanner saw its port go): as end(), with the reason.
    void boardGone(const QString& reason) { end(reason); }
    // Makes the transfer under way give up at once: every wait of its links times out.
    // What the pager holds then is unknown.
    void abort();

signals:
    void stateChanged(rq517::LaneState state, const QString& reason);
    void progress(const rq517::LaneProgress& progress);
    // The outcome of write(ticket): the transfer's messages for the views to show, and for
    // a lost link one more line with the cause. boardGone: the board no longer answers and
    // the lane has ended.
    void transferFinished(qint64 ticket, const rq517::TransferOutcome& outcome, bool boardGone);

private:
    void onState(LaneState state, const QString& reason);
    void onFinished(qint64 ticket, const TransferOutcome& outcome, bool boardGone);
    void setEnded(const QString& reason);

    int m_id;
    LaneBoard m_board;
    LaneOptions m_options;
    LaneHardwareFactory m_hardware;
    LaneState m_state = LaneState::Starting;
    QString m_reason;
    bool m_busy = false;
    bool m_started = false;
    bool m_endRequested = false;
    QString m_endReason;
    QThread* m_thread = nullptr;
    LaneWorker* m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_abort;
};

} // namespace rq517

Q_DECLARE_METATYPE(rq517::LaneState)
Q_DECLARE_METATYPE(rq517::LaneBoard)
Q_DECLARE_METATYPE(rq517::LaneProgress)
Q_DECLARE_METATYPE(rq517::TransferOutcome)
