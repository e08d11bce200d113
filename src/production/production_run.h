// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/transfer_outcome.h"
#include "image/pager_image.h"
#include "operations/series.h"
#include "production/capcode_ledger.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace rq517 {

// The network a pager listens on when the operator names none: its channel, as the
// frequency digits of the image.
QString defaultNetwork(const PagerImage& image);
// SHA-256 of the 256 bytes, in hex.
QString imageHash(const PagerImage& image);
// A fresh series name: the station's time and a random tail.
QString newSeriesId();

struct RunConfig {
    SeriesSettings series;
    QString network;   // empty: defaultNetwork of the image at start
    QString tableFile; // the table file's name as shown; empty when none
    QString board;     // the board's port (by-id name when it has one)
};

// A production series through the ledger: the window's series and `rq517-cli series` are
// two views of it. Before each pager the ledger reserves its capcodes (the image gets
// them); after the write, the pager is marked written or failed. The capcodes of the image
// still advance as the series always did; the ledger only decides where they start.
class ProductionRun {
public:
    ProductionRun(CapcodeLedger& ledger, RunConfig config);

    // Before the first pager. Refuses (false, error) a table whose capcode is held by
    // another table's or station's pager, naming where and when and the next free capcode.
    // The image moves past capcodes this table's own earlier series handed out; notes get
    // what the user should see (that move, open reservations left by ended processes).
    bool start(PagerImage& image, QStringList* notes, QString* error);

    // Reserves the capcodes of the next pager; the image gets them (they differ from its
    // own only when another series took those meanwhile). board: the board the pager is in,
    // when the run has several; empty: the run's own.
    std::optional<Reservation> reserve(PagerImage& image, QString* error,
                                       const QString& board = {});
    // After the write of image: written when the transfer succeeded, failed otherwise.
    bool finish(const Reservation& r, const TransferOutcome& written, const PagerImage& image,
                QString* error);

    // "ledger: capcode1 1000 written (network N, pager 12)" for the CLI and the window.
    QString ledgerLine(const Reservation& r, bool written) const;

    const QString& network() const { return m_network; }
    const QString& seriesId() const { return m_config.seriesId; }
    CapcodeLedger& ledger() const { return m_ledger; }
    int writtenCount() const { return m_written; }
    std::optional<qint32> lastCapcode() const { return m_last; }

private:
    struct Config : RunConfig {
        QString seriesId;
    };
    ReserveRequest request(const PagerImage& image, const QString& board = {}) const;

    CapcodeLedger& m_ledger;
    Config m_config;
    QString m_network;
    int m_written = 0;
    std::optional<qint32> m_last;
};

} // namespace rq517
