#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

namespace tickora::sample {

// Made-up but plausible market data. Everything here is a pure function of
// its arguments, so the same code at the same moment always gives the same
// numbers, in every run and on every machine.

// Japan Standard Time: UTC+9 all year round.
QTimeZone jst();

// A stable 64-bit hash (FNV-1a over UTF-8, then mixed). Unlike qHash it is
// not seeded per process.
quint64 stableHash(const QString& text);
// Mixes two values into a well-spread 64-bit value.
quint64 mix(quint64 a, quint64 b);
// A value in [0, 1) from a seed.
double unitValue(quint64 seed);

// Weekdays other than the New Year holidays (31 December to 3 January).
bool isTradingDay(const QDate& date);
// The last trading day strictly before the date.
QDate previousTradingDay(const QDate& date);

// Prices move in ticks of 0.1 yen below 1,000 yen, 0.5 yen below 5,000 yen
// and 1 yen above.
double roundToTick(double price);

// The closing price of a code on a trading day.
double closingPrice(const QString& code, const QDate& day);

struct Quote {
    double price = 0;
    double prev = 0;      // the previous trading day's close
    double change = 0;    // price - prev, to one decimal
    double changePct = 0; // change / prev * 100, to two decimals
    QDateTime updatedAt;  // in JST, on the minute
};

// The quote of a code at a moment. The market trades 9:00-11:30 and
// 12:30-15:30 JST; outside those hours the last traded price stands, and
// before the opening the previous day's close does.
Quote quoteAt(const QString& code, const QDateTime& now);

// "yyyy-MM-dd HH:mm" in JST.
QString jstText(const QDateTime& moment);

struct VoteCounts {
    qint64 buy = 0;
    qint64 sell = 0;
};

// The votes a code has before anyone votes in this run.
VoteCounts initialVotes(const QString& code);

} // namespace tickora::sample
