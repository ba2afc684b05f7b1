// The day's prices from the widget's own quote replies, driven by a clock
// the test sets: which replies add a point, where and how it is joined,
// the closes, a restart in the middle of the day and the day on show.
#include "market/day_history.h"
#include "market/day_store.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace tickora::market;

namespace {

// Turns a Tokyo wall-clock time into the UTC instant the history's clock hands out. The zone is a
// fixed nine hours, so the machine's own time zone plays no part. The format demands milliseconds:
// "09:00:00" without ".000" fails to parse and gives an invalid time.
QDateTime tokyo(QDate day, const char* hms)
{
    return QDateTime(day, QTime::fromString(QLatin1String(hms), QStringLiteral("HH:mm:ss.zzz")),
                     QTimeZone(9 * 3600))
        .toUTC();
}

// Seconds since midnight, the unit of DayPoint::second, so "09:00:00" gives 32400. Unlike tokyo(),
// it takes no milliseconds.
int sec(const char* hms)
{
    return QTime::fromString(QLatin1String(hms), QStringLiteral("HH:mm:ss"))
               .msecsSinceStartOfDay() /
           1000;
}

// Leaving out prev stands for a reply that carries a price but no previous close. The other fields
// of the reading keep their defaults.
QuoteReading reading(std::optional<double> price, std::optional<double> prev = std::nullopt)
{
    QuoteReading r;
    r.price = price;
    r.prev = prev;
    return r;
}

const QDate kDay(2026, 12, 16); // a Wednesday
const QString k7203 = QStringLiteral("7203");
const QString k6758 = QStringLiteral("6758");
const QString k9984 = QStringLiteral("9984");

// One thing that happens in the walk through the day.
struct Event {
    const char* at; // Tokyo, HH:mm:ss.zzz
    // Only Reply uses the three fields below. Refresh and Restart rows leave them at their
    // defaults, and a Restart is acted on only in the row that asks for it.
    enum Kind { Reply, Refresh, Restart } kind;
    const char* code = "";
    std::optional<double> price = std::nullopt;
    std::optional<double> prev = std::nullopt;
};

// An unknown company and a series without points both come back as an empty list. Tests that must
// tell them apart ask series() for null instead.
QList<DayPoint> pointsOf(const DayHistory& history, const QString& code)
{
    const DaySeries* s = history.series(code);
    return s ? s->points : QList<DayPoint>{};
}

// Writes the points as text, such as "09:00:10 2356.5 gap, 09:00:25 2357", so that a failed
// comparison shows which point differs. A point that is not joined to the one before it is marked
// "gap".
QString describe(const QList<DayPoint>& points)
{
    QStringList out;
    for (const DayPoint& p : points)
        out << QStringLiteral("%1 %2%3")
                   .arg(QTime::fromMSecsSinceStartOfDay(p.second * 1000).toString())
                   .arg(p.price)
                   .arg(p.joined ? QString() : QStringLiteral(" gap"));
    return out.join(QStringLiteral(", "));
}

} // namespace

// The data tables pass their columns through QVariant, which needs these types known as metatypes.
Q_DECLARE_METATYPE(QList<DayPoint>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestDayHistory : public QObject {
    Q_OBJECT

    QDateTime now;
    // Holds the files of one test run, so that nothing stored by an earlier test or data row is
    // read by the next.
    std::unique_ptr<QTemporaryDir> dir;

    // The clock lambda captures the test object, not a time, so setting `now` moves the clock of a
    // history that already exists. The history must not outlive the test object.
    std::unique_ptr<DayHistory> makeHistory(int interval = 15)
    {
        auto h = std::make_unique<DayHistory>(dir->path(), [this] { return now; });
        h->setIntervalSeconds(interval);
        return h;
    }

private slots:
    // Qt Test calls this before every test function and every data row. Replacing the pointer also
    // deletes the directory of the previous run.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void aTradingDay_data()
    {
        // Both rows are checked against the same expected points, which is how the test shows that
        // a restart changes nothing in the day.
        QTest::addColumn<bool>("restartAtLunch");
        QTest::newRow("running all day") << false;
        QTest::newRow("restarted at lunch") << true;
    }

    // One day with the refresh every 15 s, for three companies.
    void aTradingDay()
    {
        QFETCH(bool, restartAtLunch);
        using E = Event;
        // The rows must stay in time order, as the clock is set from each in turn. At 15 s a reply
        // closer than 15 s to the last point replaces it, and one at most 60 s away is joined to
        // it.
        const QList<Event> events = {
            {"08:59:50.000", E::Reply, "7203", 2350.0, 2340.0}, // before the opening
            {"09:00:00.200", E::Reply, "7203", 0.0, 2340.0},    // no trade yet
            {"09:00:00.300", E::Reply, "6758", 2810.0, 2790.0},
            {"09:00:00.400", E::Reply, "9984", std::nullopt, 8000.0}, // no price
            {"09:00:05.000", E::Reply, "7203", 2355.0, 2340.0},
            {"09:00:10.000", E::Reply, "7203", 2356.5, 2340.0}, // 5 s on: replaces
            {"09:00:25.000", E::Reply, "7203", 2357.0, 2340.0},
            // 6758 fails from 09:00:15 to 09:02:00: no reply recorded
            {"09:02:15.000", E::Reply, "6758", 2815.0, 2790.0},
            {"09:02:30.000", E::Reply, "6758", 2816.0, 2790.0},
            {"11:29:40.000", E::Reply, "7203", 2370.0, 2340.0},
            {"11:30:00.100", E::Refresh},
            {"11:30:00.600", E::Reply, "7203", 2371.0, 2340.0}, // the close, at 11:30:00
            {"11:30:00.700", E::Reply, "6758", 2820.0, 2790.0}, // the close, after a gap
            {"11:30:15.000", E::Reply, "7203", 2372.0, 2340.0}, // a late reply
            {"11:45:00.000", E::Reply, "7203", 2373.0, 2340.0}, // lunch
            {"12:00:00.000", E::Restart},
            {"12:15:00.000", E::Reply, "6758", 2830.0, 2790.0}, // lunch
            {"12:30:05.000", E::Reply, "7203", 2380.0, 2341.0}, // a new session
            {"12:30:20.000", E::Reply, "7203", 2381.0, std::nullopt},
            {"12:30:21.000", E::Reply, "9984", 8100.0, 8000.0},
            {"15:29:40.000", E::Reply, "7203", 2390.0, 2341.0},
            {"15:30:00.050", E::Refresh},
            {"15:30:01.000", E::Reply, "7203", 2391.5, 2341.0}, // the close, at 15:30:00
            {"15:30:03.000", E::Reply, "7203", 2392.0, 2341.0}, // a late reply
            {"15:32:30.000", E::Reply, "9984", 8200.0, 8000.0}, // past the close's window
            {"15:35:00.000", E::Reply, "6758", 2840.0, 2790.0},
        };
        // The history is loaded before the opening from an empty directory, so every point found
        // later comes from the events below.
        now = tokyo(kDay, "08:50:00.000");
        std::unique_ptr<DayHistory> history = makeHistory(15);
        history->load();
        for (const Event& e : events) {
            now = tokyo(kDay, e.at);
            switch (e.kind) {
            case E::Reply:
                history->record(QString::fromLatin1(e.code), reading(e.price, e.prev));
                break;
            case E::Refresh:
                history->refreshDue();
                break;
            case E::Restart:
                // In the row without a restart the event is skipped and the same history goes on
                // through the afternoon.
                if (!restartAtLunch)
                    break;
                // The save has to come before the reset, as the new history can get the morning
                // only from the file.
                history->save();
                history.reset();
                history = makeHistory(15);
                // Building a history reads nothing by itself; the series appears only with load().
                QVERIFY(!history->series(k7203));
                history->load();
                // The morning's four points are 09:00:10, 09:00:25, 11:29:40 and the close at
                // 11:30:00.
                QCOMPARE(pointsOf(*history, k7203).size(), 4);
                break;
            }
        }

        // The 09:00:05 reply is gone because the one 5 s later replaced it, time and price both.
        // 09:00:25 is exactly 15 s on, so it is a new point. The closing replies are set back to
        // 11:30:00 and 15:30:00, and the later ones at 11:30:15 and 15:30:03 do not displace them.
        // 12:30:05 starts unjoined, an hour after the morning's close.
        const QList<DayPoint> toyota = {
            {sec("09:00:10"), 2356.5, false}, {sec("09:00:25"), 2357, true},
            {sec("11:29:40"), 2370, false},   {sec("11:30:00"), 2371, true},
            {sec("12:30:05"), 2380, false},   {sec("12:30:20"), 2381, true},
            {sec("15:29:40"), 2390, false},   {sec("15:30:00"), 2391.5, true},
        };
        // From 09:00:00 to 09:02:15 is 135 s, more than the 60 s that still join, so the line
        // breaks there. The 11:30:00 close is kept although it follows a long gap, while the
        // replies at 12:15:00 and 15:35:00 add nothing.
        const QList<DayPoint> sony = {
            {sec("09:00:00"), 2810, false},
            {sec("09:02:15"), 2815, false},
            {sec("09:02:30"), 2816, true},
            {sec("11:30:00"), 2820, false},
        };
        // The reply without a price at the opening adds no point, nor does the one at 15:32:30, so
        // a single point is left.
        const QList<DayPoint> softbank = {{sec("12:30:21"), 8100, false}};
        // The text is compared first because its failure message is readable; the exact comparison
        // follows.
        QCOMPARE(describe(pointsOf(*history, k7203)), describe(toyota));
        QCOMPARE(pointsOf(*history, k7203), toyota);
        QCOMPARE(pointsOf(*history, k6758), sony);
        QCOMPARE(pointsOf(*history, k9984), softbank);
        // The afternoon brought 2341 in place of 2340, and the 12:30:20 reply without a previous
        // close did not clear it.
        QCOMPARE(history->series(k7203)->prev, std::optional<double>(2341));
        QCOMPARE(history->series(k6758)->prev, std::optional<double>(2790));
        QCOMPARE(history->series(k7203)->day, kDay);

        // Kept as they are: a later start reads the same.
        history->save();
        // In the evening the same day is still on show, so load() finds the file just saved.
        now = tokyo(kDay, "20:00:00.000");
        DayHistory again(dir->path(), [this] { return now; });
        again.load();
        QCOMPARE(pointsOf(again, k7203), toyota);
        QCOMPARE(pointsOf(again, k6758), sony);
        QCOMPARE(again.series(k6758)->prev, std::optional<double>(2790));
    }

    // At the refresh interval given, replies at these seconds after 09:00
    // give these points.
    void mergingAndJoining_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("replies");
        QTest::addColumn<QList<DayPoint>>("expected");
        // Each reply's price equals its offset in seconds, so the price of an expected point tells
        // which reply it came from. In the first row 5 replaces 0, 100 is exactly 60 s after 40
        // and still joins, and 170 is 70 s after 100 and does not.
        const int o = sec("09:00:00");
        // 15 s: closer than 15 s replaces, up to a minute apart joins.
        QTest::newRow("15 s") << 15 << QList<int>{0, 5, 20, 40, 100, 170}
                              << QList<DayPoint>{{o + 5, 5, false},
                                                 {o + 20, 20, true},
                                                 {o + 40, 40, true},
                                                 {o + 100, 100, true},
                                                 {o + 170, 170, false}};
        // 60 s: closer than 30 s replaces, up to 150 s apart joins.
        const QList<DayPoint> minute = {
            {o + 29, 29, false}, {o + 60, 60, true}, {o + 210, 210, true}, {o + 370, 370, false}};
        // 29 s replaces the first reply, 60 is 31 s further on and adds a point, 210 is exactly
        // 150 s later and joins, and 370 is 160 s later and leaves a gap.
        QTest::newRow("60 s") << 60 << QList<int>{0, 29, 60, 210, 370} << minute;
        // An interval of 0 means no refresh, yet replies still need limits for merging and
        // joining; they are those of 60 s.
        QTest::newRow("off: as 60 s") << 0 << QList<int>{0, 29, 60, 210, 370} << minute;
        // 300 s: closer than 150 s replaces, up to 750 s apart joins.
        QTest::newRow("300 s") << 300 << QList<int>{0, 149, 300, 1050, 1801}
                               << QList<DayPoint>{{o + 149, 149, false},
                                                  {o + 300, 300, true},
                                                  {o + 1050, 1050, true},
                                                  {o + 1801, 1801, false}};
    }

    void mergingAndJoining()
    {
        QFETCH(int, interval);
        QFETCH(QList<int>, replies);
        QFETCH(QList<DayPoint>, expected);
        now = tokyo(kDay, "08:00:00.000");
        std::unique_ptr<DayHistory> history = makeHistory(interval);
        history->load();
        QSignalSpy changed(history.get(), &DayHistory::seriesChanged);
        for (int r : replies) {
            now = tokyo(kDay, "09:00:00.000").addSecs(r);
            // A price of zero counts as no trade and would be dropped, so the reply at offset 0
            // gets the price 1. It does not show up in the expected points because the second
            // reply replaces it in every row.
            history->record(k7203, reading(double(r + (r == 0 ? 1 : 0))));
        }
        QList<DayPoint> got = pointsOf(*history, k7203);
        QCOMPARE(describe(got), describe(expected));
        QCOMPARE(got, expected);
        // A reply that replaces a point signals just as one that adds a point does, so the count
        // is that of the replies, not of the points.
        QCOMPARE(changed.size(), replies.size());
        QCOMPARE(changed.last().first().toString(), k7203);
    }

    void shownDay_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<bool>("live");
        const auto at = [](int y, int m, int d, const char* hms) {
            return tokyo(QDate(y, m, d), hms);
        };
        // The day is live from 09:00:00.000 inclusive to 15:30:00.000 exclusive, lunch included.
        // Outside trading days the last one stays on show, so Monday 11 January, a holiday, falls
        // back to Friday the 8th.
        QTest::newRow("before the opening")
            << at(2026, 12, 16, "08:59:59.999") << QDate(2026, 12, 15) << false;
        QTest::newRow("the opening") << at(2026, 12, 16, "09:00:00.000") << kDay << true;
        QTest::newRow("lunch") << at(2026, 12, 16, "12:00:00.000") << kDay << true;
        QTest::newRow("the close") << at(2026, 12, 16, "15:30:00.000") << kDay << false;
        QTest::newRow("at night") << at(2026, 12, 16, "23:59:59.000") << kDay << false;
        QTest::newRow("after midnight") << at(2026, 12, 17, "03:00:00.000") << kDay << false;
        QTest::newRow("Saturday") << at(2026, 12, 19, "10:00:00.000") << QDate(2026, 12, 18)
                                  << false;
        QTest::newRow("Monday morning")
            << at(2026, 12, 21, "08:00:00.000") << QDate(2026, 12, 18) << false;
        QTest::newRow("the year-end break")
            << at(2027, 1, 2, "10:00:00.000") << QDate(2026, 12, 30) << false;
        QTest::newRow("the first opening of the year")
            << at(2027, 1, 4, "08:30:00.000") << QDate(2026, 12, 30) << false;
        QTest::newRow("Coming of Age Day")
            << at(2027, 1, 11, "10:00:00.000") << QDate(2027, 1, 8) << false;
    }

    void shownDay()
    {
        QFETCH(QDateTime, at);
        QFETCH(QDate, shown);
        QFETCH(bool, live);
        now = at;
        DayHistory history(dir->path(), [this] { return now; });
        // Nothing is loaded or recorded here: the day on show and whether it is live follow from
        // the clock alone.
        QCOMPARE(history.shownDay(), shown);
        QCOMPARE(history.isLive(), live);
    }

    // The last trading day stays on show until the next opening, which
    // brings the new day in, the old one written first.
    void aNewDayAtTheOpening()
    {
        now = tokyo(QDate(2026, 12, 30), "15:00:00.000");
        DayHistory history(dir->path(), [this] { return now; });
        history.load();
        history.record(k7203, reading(2400, 2390));
        QVERIFY(history.isLive());
        QSignalSpy dayChanged(&history, &DayHistory::dayChanged);

        // An evening, a holiday and the last second before the opening: five days pass without a
        // change of day.
        for (const QDateTime& t :
             {tokyo(QDate(2026, 12, 30), "18:00:00.000"), tokyo(QDate(2027, 1, 1), "12:00:00.000"),
              tokyo(QDate(2027, 1, 4), "08:59:59.000")}) {
            now = t;
            history.recheck();
            QCOMPARE(history.shownDay(), QDate(2026, 12, 30));
            QVERIFY(!history.isLive());
            QVERIFY(history.series(k7203));
            history.record(k7203, reading(2500, 2400)); // outside the sessions: nothing
            QCOMPARE(history.series(k7203)->points.size(), 1);
        }
        QCOMPARE(dayChanged.size(), 0);
        // No file exists yet, so the one read further down must have been written by the change of
        // day.
        QVERIFY(
            !QFile::exists(QDir(dir->path()).filePath(day_store::fileName(QDate(2026, 12, 30)))));

        now = tokyo(QDate(2027, 1, 4), "09:00:00.000");
        history.recheck();
        QCOMPARE(dayChanged.size(), 1);
        QCOMPARE(history.shownDay(), QDate(2027, 1, 4));
        QVERIFY(history.isLive());
        // The new day starts without any series; the old points do not carry over.
        QVERIFY(!history.series(k7203));
        const day_store::Day old = day_store::readFile(dir->path(), QDate(2026, 12, 30));
        QCOMPARE(old.value(k7203).points, (QList<DayPoint>{{sec("15:00:00"), 2400, false}}));
        // A second call at the same moment finds the day already changed and must not signal
        // again.
        history.recheck();
        QCOMPARE(dayChanged.size(), 1);
    }

    // A reply in the first minute of the session, before anything was
    // read, is kept beside the stored morning.
    void recordedBeforeLoad()
    {
        now = tokyo(kDay, "10:00:00.000");
        {
            DayHistory first(dir->path(), [this] { return now; });
            first.load();
            first.record(k7203, reading(2400, 2390));
            first.save();
        }
        now = tokyo(kDay, "10:05:00.000");
        // This history records before it loads, so load() has to merge the stored morning with
        // what is in memory instead of overwriting either.
        DayHistory second(dir->path(), [this] { return now; });
        second.setIntervalSeconds(60);
        second.record(k7203, reading(2410, 2391));
        second.record(k6758, reading(2810));
        QSignalSpy dayChanged(&second, &DayHistory::dayChanged);
        second.load();
        QCOMPARE(dayChanged.size(), 1);
        // The stored point goes before the recorded one. They are 300 s apart, over the 150 s that
        // join at a 60 s interval, so the second stays unjoined.
        QCOMPARE(pointsOf(second, k7203),
                 (QList<DayPoint>{{sec("10:00:00"), 2400, false}, {sec("10:05:00"), 2410, false}}));
        // The previous close from the newer reply wins over the 2390 in the file.
        QCOMPARE(second.series(k7203)->prev, std::optional<double>(2391));
        QCOMPARE(pointsOf(second, k6758), (QList<DayPoint>{{sec("10:05:00"), 2810, false}}));
        now = tokyo(kDay, "10:06:00.000");
        second.record(k7203, reading(2420));
        QCOMPARE(pointsOf(second, k7203).last(), (DayPoint{sec("10:06:00"), 2420, true}));
    }

    void rangeText_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<std::optional<double>>("prev");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("expected");
        // The change is taken from the last price, not from the high: 2832.48 against 2810 is
        // 22.48 / 2810, or +0.8%.
        const QList<double> rise = {2840, 2810, 2872, 2832.48};
        QTest::newRow("today") << kDay << rise << std::optional<double>(2810) << true
                               << QStringLiteral("本日 2,810〜2,872円、前日比 +0.8%");
        QTest::newRow("another day") << kDay << rise << std::optional<double>(2810) << false
                                     << QStringLiteral("12/16 2,810〜2,872円、前日比 +0.8%");
        QTest::newRow("no leading zeros")
            << QDate(2027, 1, 4) << QList<double>{2810, 2776.3} << std::optional<double>(2810)
            << false << QStringLiteral("1/4 2,776.3〜2,810円、前日比 -1.2%");
        // The change is -1 / 2810, about -0.04%, which rounds to zero and must be shown without a
        // sign.
        QTest::newRow("a change below a tenth")
            << kDay << QList<double>{2809} << std::optional<double>(2810) << true
            << QStringLiteral("本日 2,809〜2,809円、前日比 0.0%");
        QTest::newRow("no previous close") << kDay << rise << std::optional<double>() << true
                                           << QStringLiteral("本日 2,810〜2,872円");
        // Without points there is no range, and the text is empty even though a previous close is
        // known.
        QTest::newRow("no point") << kDay << QList<double>{} << std::optional<double>(2810) << true
                                  << QString();
    }

    void rangeText()
    {
        QFETCH(QDate, day);
        QFETCH(QList<double>, prices);
        QFETCH(std::optional<double>, prev);
        QFETCH(bool, today);
        QFETCH(QString, expected);
        DaySeries series{day, prev, {}};
        // The points start at 32400, which is 09:00:00, and follow 15 s apart. Only the first is
        // unjoined.
        for (int i = 0; i < prices.size(); ++i)
            series.points.append(DayPoint{32400 + i * 15, prices[i], i > 0});
        QCOMPARE(dayRangeText(series, today), expected);
        const std::optional<DayRange> range = dayRange(series);
        QCOMPARE(range.has_value(), !prices.isEmpty());
        // The check also keeps min_element and max_element from being dereferenced on an empty
        // list.
        if (range) {
            QCOMPARE(range->low, *std::min_element(prices.begin(), prices.end()));
            QCOMPARE(range->high, *std::max_element(prices.begin(), prices.end()));
        }
    }

    // Nothing is written until the minute is up or save() is called.
    void writtenBySave()
    {
        // The clock stands still for the whole test, so the minute does not run out and save()
        // alone can write.
        now = tokyo(kDay, "10:00:00.000");
        DayHistory history(dir->path(), [this] { return now; });
        history.load();
        const QString file = QDir(dir->path()).filePath(day_store::fileName(kDay));
        history.record(k7203, reading(2400));
        QVERIFY(!QFile::exists(file));
        history.save();
        QVERIFY(QFile::exists(file));
        // The file is removed so that a second write would show: if save() wrote again, the file
        // would be back.
        QVERIFY(QFile::remove(file));
        history.save(); // nothing new: nothing written
        QVERIFY(!QFile::exists(file));
    }
};

// The tests need no window system, so they run on a plain core application.
QTEST_GUILESS_MAIN(TestDayHistory)
#include "tst_day_history.moc"
