#pragma once

#include "market/day_series.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace tickora::market {

// The days' series on disk: one small text file per trading day, written
// whole and read leniently. The format, UTF-8 (ASCII in practice), one item
// a line, "\n" line ends:
//
//   tickora-day 1 2026-12-16      the header: the format's version, the day
//   company 7203                  the series below are this company's
//   prev 2340.5                   its previous close
//   32400 2356.5 gap              a point: the second of the Tokyo day, the
//   32415 2357                    price, and "gap" when not joined to the
//                                 point before
//
// Prices are written in the shortest form that reads back the same double.
// Reading skips what it cannot take: a line it does not know, a point
// before any company, a price not above zero or not finite, a second
// outside the day, a point not at least kMinPointSpacing after the one
// before, a company code that is not 1 to 8 ASCII letters and digits,
// companies past kMaxCompanies and points past kMaxPoints; a last line
// without its line end (a torn write) is dropped, a byte order mark and
// "\r\n" line ends are taken. A file whose header is missing, of another
// version or of another day gives nothing.
namespace day_store {

inline constexpr int kFormatVersion = 1;
inline constexpr int kMinPointSpacing = 15; // seconds
inline constexpr int kMaxPoints = 2000;     // per company and day
inline constexpr int kMaxCompanies = 64;
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// The trading days kept, counting today when it is one.
inline constexpr int kKeptDays = 5;

using Day = QHash<QString, DaySeries>;

// Whether `code` can be stored: 1 to 8 ASCII letters and digits.
bool isStorableCode(const QString& code);

// The file of `day` ("day-2026-12-16.txt") and the day a file name stands
// for (none for any other name).
QString fileName(QDate day);
std::optional<QDate> dayOfFileName(const QString& name);

QByteArray write(QDate day, const Day& series);
// The series of `day` in `text`, each with its day set to `day`.
Day read(const QByteArray& text, QDate day);

// The oldest day kept: the fifth-last trading day up to `today` (counting
// it when it is one).
QDate oldestKept(QDate today);
// Of the file names in a folder, the ones to remove: day files, and the
// temporary files left by a write that was cut off (the day file's name
// and a suffix), of days before `oldestKept`.
QStringList toRemove(const QStringList& names, QDate oldestKept);

// The files themselves: reading `day`'s file in `folder` (nothing when it
// is missing or unreadable), writing it atomically (the folder made when
// missing; false when it cannot be written), and removing the days too old
// to keep.
Day readFile(const QString& folder, QDate day);
bool writeFile(const QString& folder, QDate day, const Day& series);
void removeOld(const QString& folder, QDate today);

} // namespace day_store
} // namespace tickora::market
