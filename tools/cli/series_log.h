// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace rq517::cli {

// The production record of a series: one CSV line per pager (local time with its UTC
// offset, its number in the series, the 1st and 2nd capcodes written, the result), after
// a header line when the file is new. Each line is on its way to the disk before the
// series goes on, so that a record that cannot be kept stops the series at once.
class SeriesLog {
public:
    SeriesLog() = default;
    ~SeriesLog();
    SeriesLog(const SeriesLog&) = delete;
    SeriesLog& operator=(const SeriesLog&) = delete;

    static constexpr const char* Header = "time,pager,capcode1,capcode2,result";

    // Opens (creates) the file named by a command-line argument for appending and writes
    // the header when the file is empty. The empty text when done, else the note to print.
    QString open(const QString& path);
    // Appends one pager's line; does nothing while no file is open. The empty text when
    // done, else the note to print. A line that fails is taken back from a regular file,
    // so the record never ends in half a line.
    QString record(int pager, const QString& capcode1, const QString& capcode2,
                   const QString& result);
    // Closes the file; the empty text when done, else the note to print.
    QString close();

private:
    QString append(const QByteArray& line);

    int m_fd = -1;
    QString m_shown; // the file's name for messages
};

// "2026-12-13T15:04:05+01:00": ISO 8601 with the offset always given as hours and minutes.
QString isoTimeWithOffset(const QDateTime& time);

} // namespace rq517::cli
