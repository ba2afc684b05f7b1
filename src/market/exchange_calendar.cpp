#include "market/exchange_calendar.h"

#include <QTimeZone>
#include <cmath>

namespace tickora::market {

namespace {

constexpr int kTokyoOffsetSeconds = 9 * 3600;

const QTimeZone& tokyoZone()
{
    static const QTimeZone zone = QTimeZone(kTokyoOffsetSeconds);
    return zone;
}

// The n-th (1-based) Monday of a month.
QDate nthMonday(int year, int month, int n)
{
    const QDate first(year, month, 1);
    const int toMonday = (8 - first.dayOfWeek()) % 7; // Monday is 1
    return first.addDays(toMonday + 7 * (n - 1));
}

// The equinox days by the usual approximation, valid for 1980 to 2099.
int vernalEquinoxDay(int year)
{
    return int(std::floor(20.8431 + 0.242194 * (year - 1980) - std::floor((year - 1980) / 4.0)));
}

int autumnalEquinoxDay(int year)
{
    return int(std::floor(23.2488 + 0.242194 * (year - 1980) - std::floor((year - 1980) / 4.0)));
}

// The holidays the law names for a date, without the substitute and
// citizens' holidays that follow from them.
bool isNamedHoliday(QDate d)
{
    const int y = d.year();
    const int m = d.month();
    const int day = d.day();
    switch (m) {
    case 1:
        return day == 1 || d == nthMonday(y, 1, 2);
    case 2:
        // The Emperor's birthday moved to February 23 in 2020.
        return day == 11 || (day == 23 && y >= 2020);
    case 3:
        return day == vernalEquinoxDay(y);
    case 4:
        return day == 29 || (y == 2019 && day == 30);
    case 5:
        return day == 3 || day == 4 || day == 5 || (y == 2019 && (day == 1 || day == 2));
    case 7:
        // Marine Day moved for the Olympic Games in 2020 and 2021, and
        // Sports Day with it.
        if (y == 2020)
            return day == 23 || day == 24;
        if (y == 2021)
            return day == 22 || day == 23;
        return d == nthMonday(y, 7, 3);
    case 8:
        // Mountain Day from 2016; moved in 2020 and 2021.
        if (y == 2020)
            return day == 10;
        if (y == 2021)
            return day == 8;
        return y >= 2016 && day == 11;
    case 9:
        return d == nthMonday(y, 9, 3) || day == autumnalEquinoxDay(y);
    case 10:
        if (y == 2019 && day == 22)
            return true; // the enthronement ceremony
        if (y == 2020 || y == 2021)
            return false;
        return d == nthMonday(y, 10, 2);
    case 11:
        return day == 3 || day == 23;
    case 12:
        // The Emperor's birthday until 2018.
        return day == 23 && y <= 2018;
    default:
        return false;
    }
}

// A Sunday holiday passes to the next day that is no holiday itself.
bool isSubstituteHoliday(QDate d)
{
    if (isNamedHoliday(d))
        return false;
    for (QDate prev = d.addDays(-1); isNamedHoliday(prev); prev = prev.addDays(-1)) {
        if (prev.dayOfWeek() == Qt::Sunday)
            return true;
    }
    return false;
}

QTime afternoonClose(QDate date)
{
    // The close moved from 15:00 to 15:30 on 2024-11-05.
    return date >= QDate(2024, 11, 5) ? QTime(15, 30) : QTime(15, 0);
}

} // namespace

QDateTime tokyoTime(const QDateTime& instant)
{
    return instant.toTimeZone(tokyoZone());
}

bool isNationalHoliday(QDate date)
{
    if (!date.isValid())
        return false;
    if (isNamedHoliday(date) || isSubstituteHoliday(date))
        return true;
    // The citizens' holiday: a day that is no holiday, between two named
    // holidays (a Sunday is a rest day already).
    return date.dayOfWeek() != Qt::Sunday && isNamedHoliday(date.addDays(-1)) &&
           isNamedHoliday(date.addDays(1));
}

bool isTradingDay(QDate date)
{
    if (!date.isValid() || date.dayOfWeek() >= Qt::Saturday)
        return false;
    if ((date.month() == 12 && date.day() == 31) || (date.month() == 1 && date.day() <= 3))
        return false;
    return !isNationalHoliday(date);
}

QList<Session> sessionsOn(QDate date)
{
    if (!isTradingDay(date))
        return {};
    return {{QTime(9, 0), QTime(11, 30)}, {QTime(12, 30), afternoonClose(date)}};
}

MarketState marketState(const QDateTime& instant)
{
    const QDateTime local = tokyoTime(instant);
    const QList<Session> sessions = sessionsOn(local.date());
    if (sessions.isEmpty())
        return MarketState::Holiday;
    const QTime now = local.time();
    if (now < sessions.first().open)
        return MarketState::BeforeOpen;
    for (const Session& s : sessions) {
        if (now >= s.open && now < s.close)
            return MarketState::Open;
    }
    return now < sessions.last().close ? MarketState::LunchBreak : MarketState::Closed;
}

QString marketStateText(MarketState state)
{
    switch (state) {
    case MarketState::Open:
        return QStringLiteral("取引中");
    case MarketState::LunchBreak:
        return QStringLiteral("昼休み");
    case MarketState::BeforeOpen:
        return QStringLiteral("取引前");
    case MarketState::Closed:
        return QStringLiteral("取引終了");
    case MarketState::Holiday:
        break;
    }
    return QStringLiteral("休場日");
}

QDateTime nextStateChange(const QDateTime& instant)
{
    const QDateTime local = tokyoTime(instant);
    const QDate today = local.date();
    for (const Session& s : sessionsOn(today)) {
        for (const QTime& edge : {s.open, s.close}) {
            const QDateTime at(today, edge, tokyoZone());
            if (at > local)
                return at.toUTC();
        }
    }
    return QDateTime(today.addDays(1), QTime(0, 0), tokyoZone()).toUTC();
}

QDateTime nextOpening(const QDateTime& instant)
{
    const QDateTime local = tokyoTime(instant);
    QDate day = local.date();
    // Trading days are never more than a few days apart; a fortnight is
    // more than any run of holidays and weekends.
    for (int i = 0; i < 15; ++i, day = day.addDays(1)) {
        for (const Session& s : sessionsOn(day)) {
            const QDateTime at(day, s.open, tokyoZone());
            if (at > local)
                return at.toUTC();
        }
    }
    return {};
}

} // namespace tickora::market
