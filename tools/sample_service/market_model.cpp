/*
 * Computes prices and starting votes from hashes of a company code and a date, with no stored data
 * or shared state. A code is hashed to a seed, further seeds are mixed from it, and each becomes a
 * fraction that scales some part of the result. Closing prices come first; a quote then picks a
 * trading day and a minute within it, and follows a path between two neighbouring closes. Changing
 * a hash step or a mixing constant therefore changes the numbers built on it.
 */
#include "market_model.h"

#include "market/exchange_calendar.h"

#include <cmath>

namespace tickora::sample {

namespace {

constexpr int kMorningMinutes = 150;   // 9:00-11:30
constexpr int kAfternoonMinutes = 180; // 12:30-15:30
constexpr int kSessionMinutes = kMorningMinutes + kAfternoonMinutes;
constexpr double kPi = 3.14159265358979323846;

// A smooth curve through random knots at whole x, each in [-1, 1].
double valueNoise(quint64 seed, double x)
{
    // floor, not a cast, keeps f in [0, 1) for negative x as well.
    const double floorX = std::floor(x);
    const auto knot = qint64(floorX);
    const double f = x - floorX;
    const double a = unitValue(mix(seed, quint64(knot))) * 2 - 1;
    const double b = unitValue(mix(seed, quint64(knot + 1))) * 2 - 1;
    // Smoothstep weight with zero slope at both ends, so neighbouring pieces join without a kink.
    // With a = -0.4, b = 0.6 and f = 0.25, t is 0.15625 and the result about -0.244.
    const double t = f * f * (3 - 2 * f);
    return a + (b - a) * t;
}

double basePrice(quint64 codeSeed)
{
    // Log-uniform between 200 and 12,000 yen.
    const double low = std::log(200.0);
    // Working in logs makes cheap shares as likely as dear ones: a fraction of 0.5 gives about
    // 1,549 yen, not 6,100.
    const double high = std::log(12000.0);
    return std::exp(low + unitValue(mix(codeSeed, 0xba5e)) * (high - low));
}

// The price after `minute` minutes of trading on a day, on a path that
// starts from an opening gap and ends exactly at the day's close.
double intradayPrice(const QString& code, const QDate& day, int minute)
{
    const QDate prevDay = previousTradingDay(day);
    const double prev = closingPrice(code, prevDay);
    const double close = closingPrice(code, day);
    // Returned before any noise is added, so the last minute matches closingPrice() exactly.
    if (minute >= kSessionMinutes)
        return close;
    const quint64 seed = mix(mix(stableHash(code), quint64(day.toJulianDay())), 0x1d4a);
    const double total = std::log(close / prev);
    // The opening takes between -30 % and 70 % of the day's log move; the rest is spread evenly
    // over the session.
    const double gap = total * (unitValue(seed) - 0.3);
    const double t = double(minute) / kSessionMinutes;
    double wiggle = 0;
    // Each sine is zero at t = 0 and t = 1, so the waves bend the path without moving its ends.
    // Dividing by k keeps the faster ones smaller.
    for (int k = 1; k <= 6; ++k)
        wiggle += (unitValue(mix(seed, quint64(k))) * 2 - 1) * std::sin(k * kPi * t) / k;
    // A little trade-by-trade noise on top, so a price on screen visibly
    // moves from one minute to the next.
    const double noise = 0.0015 * (unitValue(mix(seed, quint64(minute) + 7)) * 2 - 1);
    return roundToTick(prev * std::exp(gap + (total - gap) * t + 0.012 * wiggle + noise));
}

QTime sessionTime(int minute)
{
    // Minute 150 is 11:30 and minute 151 is 12:31, so the lunch break takes up no trading minutes.
    if (minute <= kMorningMinutes)
        return QTime(9, 0).addSecs(60 * minute);
    return QTime(12, 30).addSecs(60 * (minute - kMorningMinutes));
}

} // namespace

QTimeZone jst()
{
    return QTimeZone(9 * 3600);
}

quint64 stableHash(const QString& text)
{
    quint64 h = 0xcbf29ce484222325ULL;
    const QByteArray bytes = text.toUtf8();
    for (char c : bytes) {
        // Through uchar, because a signed char would sign-extend bytes above 127 and make the hash
        // depend on the platform.
        h ^= quint64(uchar(c));
        h *= 0x100000001b3ULL;
    }
    return mix(h, 0);
}

quint64 mix(quint64 a, quint64 b)
{
    // splitmix64 finaliser over a combination of both.
    quint64 z = a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double unitValue(quint64 seed)
{
    // A double holds 53 bits exactly; keeping just the top 53 means the result cannot round up to
    // 1.
    return double(seed >> 11) / double(1ULL << 53);
}

bool isTradingDay(const QDate& date)
{
    // The exchange's own calendar, holidays included, so the sample stands
    // still exactly when the widget says the market is closed.
    return market::isTradingDay(date);
}

QDate previousTradingDay(const QDate& date)
{
    QDate day = date.addDays(-1);
    while (!isTradingDay(day))
        day = day.addDays(-1);
    return day;
}

double roundToTick(double price)
{
    // The tick follows the unrounded price: 999.96 uses 0.1 and becomes 1000. The floor of one
    // tick keeps prices above zero, so they can be divided by and put through a logarithm.
    const double tick = price < 1000 ? 0.1 : price < 5000 ? 0.5 : 1.0;
    const double rounded = std::max(tick, std::round(price / tick) * tick);
    return std::round(rounded * 10) / 10; // no binary leftovers such as 512.30000000000001
}

double closingPrice(const QString& code, const QDate& day)
{
    const quint64 seed = stableHash(code);
    const double x = double(day.toJulianDay());
    const double daily = unitValue(mix(seed, quint64(day.toJulianDay()))) * 2 - 1;
    // Slow, medium and daily swings are added in log space. Together they reach at most 0.242
    // either way, which keeps a close between about 79 % and 127 % of the base price, before
    // rounding.
    const double logPrice = std::log(basePrice(seed)) + 0.18 * valueNoise(mix(seed, 1), x / 23.0) +
                            0.05 * valueNoise(mix(seed, 2), x / 5.0) + 0.012 * daily;
    return roundToTick(std::exp(logPrice));
}

Quote quoteAt(const QString& code, const QDateTime& now)
{
    const QDateTime local = now.toTimeZone(jst());
    const QDate date = local.date();
    const QTime time = local.time();

    QDate day = date;
    int minute = kSessionMinutes;
    if (!isTradingDay(date) || time < QTime(9, 0)) {
        day = previousTradingDay(date);
    } else {
        // At 13:00 these are 240 and 30, giving minute 180. During lunch the minute stays at 150,
        // and after 15:30 it is capped at 330.
        const int sinceOpen = QTime(9, 0).secsTo(time) / 60;
        const int sinceLunch = QTime(12, 30).secsTo(time) / 60;
        if (sinceOpen <= kMorningMinutes)
            minute = sinceOpen;
        else if (sinceLunch < 0)
            minute = kMorningMinutes;
        else
            minute = std::min(kSessionMinutes, kMorningMinutes + sinceLunch);
    }

    Quote q;
    q.prev = closingPrice(code, previousTradingDay(day));
    q.price = intradayPrice(code, day, minute);
    // Taken from the already rounded prices, so the shown figures agree: 512.3 to 520.0 gives 7.7
    // and 1.5 %.
    q.change = std::round((q.price - q.prev) * 10) / 10;
    q.changePct = std::round(q.change / q.prev * 10000) / 100;
    q.updatedAt = QDateTime(day, sessionTime(minute), jst());
    return q;
}

QString jstText(const QDateTime& moment)
{
    return moment.toTimeZone(jst()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

VoteCounts initialVotes(const QString& code)
{
    const quint64 seed = mix(stableHash(code), 0x707e);
    const qint64 total = 40 + qint64(seed % 2400);
    const double buyShare = 0.3 + 0.45 * unitValue(mix(seed, 1));
    VoteCounts counts;
    // The buy share lies between 30 % and 75 %. Sell takes the remainder, so the two add up to the
    // total despite rounding.
    counts.buy = qint64(std::llround(double(total) * buyShare));
    counts.sell = total - counts.buy;
    return counts;
}

} // namespace tickora::sample
