// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/production_run.h"

#include "editor/capcode.h"
#include "editor/frequency.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace rq517 {

// Seven digits are formatted as MHz: "1530000" becomes "channel 153.0000 MHz". Any other length,
// for example "153000", gives "channel 153000" without formatting.
QString defaultNetwork(const PagerImage& image)
{
    // The digits are the frequency in units of 100 Hz: 1530000 is 153.0000 MHz.
    const QString digits = frequencyDigitsText(image);
    if (digits.size() != 7)
        return "channel " + digits;
    return "channel " + digits.left(3) + '.' + digits.mid(3) + " MHz";
}

QString imageHash(const PagerImage& image)
{
    // Every byte is copied into a buffer of PagerImage::Size bytes, so the hash gives 64 lowercase
    // hex characters.
    QByteArray bytes(PagerImage::Size, '\0');
    for (int a = 0; a < PagerImage::Size; ++a)
        bytes[a] = char(image[a]);
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString newSeriesId()
{
    // This is the UTC time plus 24 random bits as six hex digits, zero-padded. A draw of 0x3f
    // gives a tail of "00003f".
    return QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss") + '-' +
           QString::number(QRandomGenerator::system()->generate() & 0xFFFFFF, 16)
               .rightJustified(6, '0');
}

ProductionRun::ProductionRun(CapcodeLedger& ledger, RunConfig config) : m_ledger(ledger)
{
    // Only the RunConfig base of m_config is assigned. seriesId is then set fresh for each run.
    static_cast<RunConfig&>(m_config) = std::move(config);
    m_config.seriesId = newSeriesId();
    // An empty network stays empty until start() takes it from the image.
    m_network = m_config.network;
}

ReserveRequest ProductionRun::request(const PagerImage& image, const QString& board) const
{
    ReserveRequest r;
    r.network = m_network;
    // A capcode is requested only when the series advances it automatically. Otherwise it stays
    // empty and the ledger reserves nothing for it.
    if (m_config.series.AutoIncrease1)
        r.capcode1 = capcodeValue(image, 0);
    if (m_config.series.AutoIncrease2)
        r.capcode2 = capcodeValue(image, 1);
    r.step1 = m_config.series.IncreaseStep;
    r.series = m_config.seriesId;
    r.board = board.isEmpty() ? m_config.board : board;
    r.tableFile = m_config.tableFile;
    return r;
}

bool ProductionRun::start(PagerImage& image, QStringList* notes, QString* error)
{
    if (m_network.isEmpty())
        m_network = defaultNetwork(image);
    const LedgerOwner me = currentOwner();
    const ReserveRequest wanted = request(image);

    // Who holds the capcodes this table would give first.
    std::optional<LedgerRow> held;
    // The loop stops at the first capcode that has a holder. Capcode2 is checked only when
    // capcode1 has none.
    for (const auto& c : {wanted.capcode1, wanted.capcode2}) {
        if (!c || held)
            continue;
        QString e;
        held = m_ledger.holder(m_network, *c, &e);
        if (!e.isEmpty()) {
            *error = e;
            return false;
        }
    }
    if (held) {
        const bool ownTable = held->tableFile == m_config.tableFile &&
                              held->owner.station == me.station;
        // The exact pair that this table's station marked Failed before is written again as it is,
        // with no move and no note.
        const bool retry = ownTable && held->state == LedgerRow::State::Failed &&
                           held->capcode1 == wanted.capcode1 && held->capcode2 == wanted.capcode2;
        if (!retry) {
            QString e;
            const auto next = m_ledger.nextFree(wanted, &e);
            if (!next) {
                *error = e;
                return false;
            }
            QStringList nextText;
            if (next->capcode1)
                nextText << "capcode1 " + QString::number(*next->capcode1);
            if (next->capcode2)
                nextText << "capcode2 " + QString::number(*next->capcode2);
            // A capcode held by another table or another station refuses the whole start, and the
            // image is left unchanged.
            if (!ownTable) {
                *error = (m_config.tableFile.isEmpty() ? QString("the image") : m_config.tableFile) +
                         ": its " + capcodesText(*held) + " is in the ledger already: " +
                         describeRow(*held) +
                         ". The next free in network " + m_network + ": " +
                         nextText.join(", ");
                return false;
            }
            // This table's own earlier series got that far; its save did not.
            notes->append("this table's " + capcodesText(*held) + " was handed out already (" +
                          describeRow(*held) + "); the series goes on with " +
                          nextText.join(", "));
            // The image moves to the next free capcodes, so the first reserve() asks for those.
            if (next->capcode1)
                store_capcode(image, 0, *next->capcode1);
            if (next->capcode2)
                store_capcode(image, 1, *next->capcode2);
        }
    }

    // Reservations left open by a process of this station that has ended are shown, and
    // stay reserved: whether that pager got its capcodes only the operator can tell.
    LedgerFilter open;
    open.network = m_network;
    open.state = LedgerRow::State::Reserved;
    QString e;
    const auto reserved = m_ledger.rows(open, &e);
    if (!reserved) {
        *error = e;
        return false;
    }
    for (const LedgerRow& r : *reserved) {
        // Only reservations whose owning process has ended are reported. Live series of this or
        // other stations are skipped.
        if (!ownerIsGone(r.owner))
            continue;
        // Uses capcode1 when the row has one, else capcode2.
        const QString capcode = QString::number(r.capcode1 ? *r.capcode1 : *r.capcode2);
        notes->append("open reservation left by a series that ended: " + describeRow(r) +
                      "; it is not handed out again. When that pager did not get it: "
                      "rq517-cli ledger release " +
                      capcode + " --network '" + r.network + "'");
    }
    return true;
}

std::optional<Reservation> ProductionRun::reserve(PagerImage& image, QString* error,
                                                  const QString& board)
{
    auto r = m_ledger.reserve(request(image, board), error);
    if (!r)
        return std::nullopt;
    // The ledger may hand out capcodes other than the image's own, and the image is overwritten
    // with whatever was reserved.
    if (r->capcode1)
        store_capcode(image, 0, *r->capcode1);
    if (r->capcode2)
        store_capcode(image, 1, *r->capcode2);
    return r;
}

bool ProductionRun::finish(const Reservation& r, const TransferOutcome& written,
                           const PagerImage& image, QString* error)
{
    if (!written.ok) {
        const QString reason = written.texts().join(' ').simplified();
        // A failed row keeps its capcodes for the next attempt. The reason is the joined message
        // texts, or "not written" when there are none.
        return m_ledger.markFailed(r.id, reason.isEmpty() ? QString("not written") : reason,
                                   error);
    }
    // The hash is of the image as it was written, so it already holds the reserved capcodes. The
    // counters change only after the ledger accepts the mark.
    if (!m_ledger.markWritten(r.id, imageHash(image), error))
        return false;
    ++m_written;
    m_last = r.capcode1 ? r.capcode1 : r.capcode2;
    return true;
}

QString ProductionRun::ledgerLine(const Reservation& r, bool written) const
{
    // The row carries only the two capcodes, which is all that capcodesText reads.
    LedgerRow row;
    row.capcode1 = r.capcode1;
    row.capcode2 = r.capcode2;
    return QString("ledger: %1 %2 (network %3, pager %4, %5)")
        .arg(capcodesText(row), written ? "written" : "failed, kept for the next attempt",
             m_network)
        .arg(r.id)
        .arg(m_ledger.location());
}

} // namespace rq517
