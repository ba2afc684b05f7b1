#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace tickora::market {

// The Tokyo Stock Exchange's calendar and trading hours. Tokyo keeps UTC+9
// all year (no daylight saving), whatever the machine's own time zone, so
// every function here takes an instant and works in Tokyo time itself.

// The same instant as Tokyo wall-clock time (an offset of +9 hours).
QDateTime tokyoTime(const QDateTime& instant);

// Whether `date` is a national holiday under the holiday law: the fixed
// days, the Monday holidays, the vernal and autumnal equinox days, the
// substitute holiday (the next day that is no holiday, after a holiday on a
// Sunday) and the citizens' holiday (a day between two holidays). Dates
// from 2007 on, when the present law took its form; the moved holidays of
// 2019 to 2021 are included.
bool isNationalHoliday(QDate date);

// A weekday that is no national holiday and not December 31 or
// January 1 to 3.
bool isTradingDay(QDate date);

// One trading session in Tokyo time: from `open` (inclusive) to `close`
// (exclusive).
struct Session {
    QTime open;
    QTime close;
};
// The morning session 09:00–11:30 and the afternoon session from 12:30,
// which closes at 15:30 from 2024-11-05 on and at 15:00 before; none on a
// day that is no trading day.
QList<Session> sessionsOn(QDate date);

enum class MarketState {
    Open,       // 取引中
    LunchBreak, // 昼休み
    BeforeOpen, // 取引前: a trading day before its first session
    Closed,     // 取引終了: a trading day after its last session
    Holiday,    // 休場日
};
MarketState marketState(const QDateTime& instant);
QString marketStateText(MarketState state);

// The first instant after `instant` at which the market state changes: an
// opening, a close, or the Tokyo midnight that starts the next day.
QDateTime nextStateChange(const QDateTime& instant);
// The first opening of a session after `instant`.
QDateTime nextOpening(const QDateTime& instant);

} // namespace tickora::market
