/*
 * Builds price series per company code for the trading day on show and keeps them in step with a
 * file in m_folder. refreshDue() notes a recent close, record() turns a reply into a point through
 * add(), and changed() starts a delayed save. These entry points, like load() and recheck(), first
 * look at the clock and swap the series when the day has moved on. Nothing is written until load()
 * has run, so points recorded earlier wait in memory to be merged with the file.
 */
#include "market/day_history.h"

#include "market/day_store.h"
#include "market/exchange_calendar.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tickora::market {

namespace {

constexpr int kSaveEveryMs = 60 * 1000;
// The interval the rules go by while the refreshes are off.
constexpr int kIntervalWhenOff = 60;

int secondOfDay(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 1000;
}

// The session of `day` that `second` falls in, its close counted in (the
// point stamped at a close belongs to the session it closes); -1 for none.
int sessionOf(QDate day, int second)
{
    const QList<Session> sessions = sessionsOn(day);
    for (int i = 0; i < sessions.size(); ++i) {
        if (second >= secondOfDay(sessions[i].open) && second <= secondOfDay(sessions[i].close))
            return i;
    }
    return -1;
}

// A zero, negative or non-finite price counts as missing, like an empty one.
std::optional<double> usable(std::optional<double> value)
{
    if (value && std::isfinite(*value) && *value > 0)
        return value;
    return std::nullopt;
}

// Points recorded before the stored ones were read, taken in with them:
// oldest first, no two closer than the stored form allows (the stored one
// kept where they clash).
void takeIn(DaySeries& stored, const DaySeries& recorded)
{
    struct Entry {
        DayPoint point;
        bool recorded;
    };
    QList<Entry> all;
    all.reserve(stored.points.size() + recorded.points.size());
    for (const DayPoint& p : std::as_const(stored.points))
        all.append({p, false});
    for (const DayPoint& p : recorded.points)
        all.append({p, true});
    // Stored points were appended first and the sort is stable, so at an equal second the stored
    // one comes first and the loop below keeps it.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return a.point.second < b.point.second;
    });
    QList<DayPoint> points;
    points.reserve(all.size());
    for (const Entry& e : std::as_const(all)) {
        if (!points.isEmpty() &&
            e.point.second < points.last().second + day_store::kMinPointSpacing)
            continue;
        points.append(e.point);
    }
    // The first point has nothing before it to be joined to.
    if (!points.isEmpty())
        points.first().joined = false;
    stored.points = points;
    if (recorded.prev)
        stored.prev = recorded.prev;
}

} // namespace

DayHistory::DayHistory(QString folder, Clock clock, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_clock(std::move(clock)),
      m_saveTimer(new QTimer(this))
{
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveEveryMs);
    connect(m_saveTimer, &QTimer::timeout, this, &DayHistory::save);
    m_shown = shownDayAt(now());
}

DayHistory::~DayHistory() = default;

void DayHistory::setIntervalSeconds(int seconds)
{
    m_intervalSeconds = std::max(0, seconds);
}

QDateTime DayHistory::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Today counts once its first session has opened. Before that, or on a day without sessions, the
// search steps back, so early on a Monday it gives Friday if that was a trading day.
QDate DayHistory::shownDayAt(const QDateTime& instant) const
{
    const QDateTime tokyo = tokyoTime(instant);
    QDate day = tokyo.date();
    const QList<Session> sessions = sessionsOn(day);
    if (!sessions.isEmpty() && tokyo.time() >= sessions.first().open)
        return day;
    // Trading days are never more than a fortnight apart.
    for (int i = 0; i < 30; ++i) {
        day = day.addDays(-1);
        if (isTradingDay(day))
            break;
    }
    return day;
}

// An interval of 60 s gives 30 s, or the stored form's minimum spacing if that is larger, so
// appended points are never closer than the file allows.
int DayHistory::mergeSeconds() const
{
    const int interval = m_intervalSeconds > 0 ? m_intervalSeconds : kIntervalWhenOff;
    return std::max(day_store::kMinPointSpacing, interval / 2);
}

// The division is in whole seconds: 60 gives 150, 25 gives 62, and 10 gives 25, which is raised to
// 60.
int DayHistory::joinSeconds() const
{
    const int interval = m_intervalSeconds > 0 ? m_intervalSeconds : kIntervalWhenOff;
    return std::max(interval * 5 / 2, 60);
}

void DayHistory::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QDateTime instant = now();
    const QDate shown = shownDayAt(instant);
    // Points gathered before loading belong to the day in m_shown. If the day has changed since,
    // they are dropped rather than merged into another day's series.
    if (shown != m_shown) {
        m_series.clear();
        m_dirty = false;
        m_shown = shown;
    }
    day_store::Day stored = day_store::readFile(m_folder, m_shown);
    for (auto it = m_series.cbegin(); it != m_series.cend(); ++it) {
        auto found = stored.find(it.key());
        if (found == stored.end())
            stored.insert(it.key(), it.value());
        else
            takeIn(found.value(), it.value());
    }
    m_series = std::move(stored);
    day_store::removeOld(m_folder, tokyoTime(instant).date());
    emit dayChanged();
}

void DayHistory::save()
{
    if (!m_loaded || !m_dirty)
        return;
    writeNow();
}

void DayHistory::writeNow()
{
    // This write covers whatever the timer was waiting for. On failure m_dirty stays set, so that
    // save() does not skip the retry.
    m_saveTimer->stop();
    if (day_store::writeFile(m_folder, m_shown, m_series))
        m_dirty = false;
    else
        m_saveTimer->start(); // tried again in a minute
}

QDate DayHistory::shownDay() const
{
    return m_shown;
}

bool DayHistory::isLive() const
{
    const QDateTime instant = now();
    if (tokyoTime(instant).date() != m_shown)
        return false;
    const MarketState state = marketState(instant);
    return state == MarketState::Open || state == MarketState::LunchBreak;
}

// The pointer goes into m_series, so use it at once: a new company, a load or a change of day can
// invalidate it.
const DaySeries* DayHistory::series(const QString& code) const
{
    const auto it = m_series.constFind(code);
    return it == m_series.cend() ? nullptr : &it.value();
}

bool DayHistory::updateDay(const QDateTime& instant)
{
    const QDate shown = shownDayAt(instant);
    if (shown == m_shown)
        return false;
    // Before load() the old day's points are dropped: writing them would
    // put them over a file not read yet.
    if (m_loaded && m_dirty)
        writeNow();
    // The write above goes by m_shown and m_series, so both may be reset only after it.
    m_saveTimer->stop();
    m_dirty = false;
    m_series.clear();
    m_shown = shown;
    m_closeDay = {};
    m_closeSecond = -1;
    m_closeSession = -1;
    m_closeTaken.clear();
    if (m_loaded)
        m_series = day_store::readFile(m_folder, m_shown);
    emit dayChanged();
    return true;
}

void DayHistory::recheck()
{
    updateDay(now());
}

// Opens the window in which record() takes replies outside trading, from a close to
// kCloseReplySeconds after it. For a close at second 41400, second 41520 still counts and 41521
// does not.
void DayHistory::refreshDue()
{
    const QDateTime instant = now();
    updateDay(instant);
    if (marketState(instant) == MarketState::Open)
        return;
    const QDateTime tokyo = tokyoTime(instant);
    const QDate today = tokyo.date();
    const int second = secondOfDay(tokyo.time());
    const QList<Session> sessions = sessionsOn(today);
    for (int i = 0; i < sessions.size(); ++i) {
        const int close = secondOfDay(sessions[i].close);
        if (second < close || second - close > kCloseReplySeconds)
            continue;
        // Another refresh in the same window leaves m_closeTaken alone, so a company still gets a
        // single point for this close.
        if (m_closeDay != today || m_closeSecond != close) {
            m_closeDay = today;
            m_closeSecond = close;
            m_closeSession = i;
            m_closeTaken.clear();
        }
        return;
    }
}

void DayHistory::record(const QString& code, const QuoteReading& reading)
{
    if (!day_store::isStorableCode(code))
        return;
    const QDateTime instant = now();
    updateDay(instant);
    const std::optional<double> price = usable(reading.price);
    if (!price)
        return;
    const QDateTime tokyo = tokyoTime(instant);
    const QDate today = tokyo.date();
    // Before the first opening the shown day is an earlier one, and a reply from today must not
    // land in it.
    if (today != m_shown)
        return;
    const int second = secondOfDay(tokyo.time());
    if (marketState(instant) == MarketState::Open) {
        add(code, second, sessionOf(today, second), *price, usable(reading.prev));
        return;
    }
    if (m_closeDay != today || second < m_closeSecond ||
        second - m_closeSecond > kCloseReplySeconds || m_closeTaken.contains(code))
        return;
    m_closeTaken.insert(code);
    add(code, m_closeSecond, m_closeSession, *price, usable(reading.prev));
}

void DayHistory::add(const QString& code, int second, int session, double price,
                     std::optional<double> prev)
{
    auto it = m_series.find(code);
    if (it == m_series.end())
        it = m_series.insert(code, DaySeries{m_shown, std::nullopt, {}});
    DaySeries& series = it.value();
    if (series.points.isEmpty()) {
        series.points.append(DayPoint{second, price, false});
    } else {
        DayPoint& last = series.points.last();
        if (second < last.second)
            return; // the clock went back: the day keeps its order
        // The last point moves on to the new time and keeps its joined flag. The list does not
        // grow, so this works for a full series too.
        if (second - last.second < mergeSeconds()) {
            last.second = second;
            last.price = price;
        } else if (series.points.size() < day_store::kMaxPoints) {
            // Points on either side of a lunch break stay unjoined even when the interval would
            // span it, as their sessions differ.
            const bool joined =
                sessionOf(m_shown, last.second) == session && second - last.second <= joinSeconds();
            series.points.append(DayPoint{second, price, joined});
        } else {
            return;
        }
    }
    if (prev)
        series.prev = prev;
    changed(code);
}

void DayHistory::changed(const QString& code)
{
    m_dirty = true;
    // A running timer is not restarted, since replies arriving more often than once a minute would
    // otherwise keep putting the write off.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
    emit seriesChanged(code);
}

} // namespace tickora::market
