// The exchange calendar against the published national holidays of 2024 to
// 2027 and the edges of the trading hours, in any local time zone.
#include "market/exchange_calendar.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace tickora::market;

namespace {

// Tokyo wall-clock time as an instant.
QDateTime tokyo(int y, int m, int d, int h, int min, int s = 0)
{
    // Japan keeps no summer time, so a fixed nine hours ahead of UTC is right all year and needs
    // no time zone database.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone(9 * 3600));
}

// The national holidays as the Cabinet Office publishes them.
const QList<QDate> kPublishedHolidays = {
    // 2024
    {2024, 1, 1},
    {2024, 1, 8},
    {2024, 2, 11},
    {2024, 2, 12},
    {2024, 2, 23},
    {2024, 3, 20},
    {2024, 4, 29},
    {2024, 5, 3},
    {2024, 5, 4},
    {2024, 5, 5},
    {2024, 5, 6},
    {2024, 7, 15},
    {2024, 8, 11},
    {2024, 8, 12},
    {2024, 9, 16},
    {2024, 9, 22},
    {2024, 9, 23},
    {2024, 10, 14},
    {2024, 11, 3},
    {2024, 11, 4},
    {2024, 11, 23},
    // 2025
    {2025, 1, 1},
    {2025, 1, 13},
    {2025, 2, 11},
    {2025, 2, 23},
    {2025, 2, 24},
    {2025, 3, 20},
    {2025, 4, 29},
    {2025, 5, 3},
    {2025, 5, 4},
    {2025, 5, 5},
    {2025, 5, 6},
    {2025, 7, 21},
    {2025, 8, 11},
    {2025, 9, 15},
    {2025, 9, 23},
    {2025, 10, 13},
    {2025, 11, 3},
    {2025, 11, 23},
    {2025, 11, 24},
    // 2026
    {2026, 1, 1},
    {2026, 1, 12},
    {2026, 2, 11},
    {2026, 2, 23},
    {2026, 3, 20},
    {2026, 4, 29},
    {2026, 5, 3},
    {2026, 5, 4},
    {2026, 5, 5},
    {2026, 5, 6},
    {2026, 7, 20},
    {2026, 8, 11},
    {2026, 9, 21},
    {2026, 9, 22},
    {2026, 9, 23},
    {2026, 10, 12},
    {2026, 11, 3},
    {2026, 11, 23},
    // 2027
    {2027, 1, 1},
    {2027, 1, 11},
    {2027, 2, 11},
    {2027, 2, 23},
    {2027, 3, 21},
    {2027, 3, 22},
    {2027, 4, 29},
    {2027, 5, 3},
    {2027, 5, 4},
    {2027, 5, 5},
    {2027, 7, 19},
    {2027, 8, 11},
    {2027, 9, 20},
    {2027, 9, 23},
    {2027, 10, 11},
    {2027, 11, 3},
    {2027, 11, 23},
};

} // namespace

class TestExchangeCalendar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // Windows keeps the machine's zone in the system, where Wine puts
        // the one TZ names; the C runtime would read the variable itself in
        // a format of its own ("EST5EDT"), which no Windows machine sets.
        qunsetenv("TZ");
#endif
    }

    // The run's own zone, named in its log; where the test is told which it
    // must be (TICKORA_EXPECT_LOCAL_ZONE, a zone five hours behind UTC in
    // December), the machine really keeps it, and Tokyo's hours still
    // follow from the instant alone: 20:00 the evening before is 10:00 there.
    void localZone()
    {
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        qInfo("local time zone: %s", zone.constData());
        const QByteArray expected = qgetenv("TICKORA_EXPECT_LOCAL_ZONE");
        // Without the variable the run only logs its zone and passes; the checks below hold just
        // in a zone five hours behind UTC.
        if (expected.isEmpty())
            return;
        QCOMPARE(zone, expected);
        // 20:00 at five hours behind UTC is 01:00 UTC on the 16th, which is 10:00 in Tokyo. The
        // offset is checked first, so a wrong zone fails there and not as a wrong market state.
        const QDateTime evening(QDate(2026, 12, 15), QTime(20, 0), Qt::LocalTime);
        QCOMPARE(evening.offsetFromUtc(), -5 * 3600);
        QCOMPARE(marketState(evening), MarketState::Open);
        // 3601 s before 10:00 is 08:59:59 in Tokyo, the last second before the opening.
        QCOMPARE(marketState(evening.addSecs(-3601)), MarketState::BeforeOpen);
        QCOMPARE(nextStateChange(evening), tokyo(2026, 12, 16, 11, 30));
    }

    // Every day of the four years: a holiday exactly when published.
    void holidaysOf2024To2027()
    {
        const QSet<QDate> published(kPublishedHolidays.begin(), kPublishedHolidays.end());
        // Comparing both answers for all 1461 days catches a holiday too many as well as one
        // missing. Holidays that fall on a Sunday stay in the list next to their substitute, as 11
        // and 12 February 2024 do.
        for (QDate d(2024, 1, 1); d <= QDate(2027, 12, 31); d = d.addDays(1))
            QVERIFY2(isNationalHoliday(d) == published.contains(d),
                     qPrintable(d.toString(Qt::ISODate)));
    }

    void tradingDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("trading");
        QTest::newRow("an ordinary Wednesday") << QDate(2026, 12, 16) << true;
        QTest::newRow("Saturday") << QDate(2026, 12, 19) << false;
        QTest::newRow("Sunday") << QDate(2026, 12, 20) << false;
        QTest::newRow("December 30") << QDate(2026, 12, 30) << true;
        QTest::newRow("December 31") << QDate(2026, 12, 31) << false;
        // A Friday, so it is the New Year break and not the weekend that closes the market. The 3
        // January row uses 2028 because in 2026 that day is a Saturday.
        QTest::newRow("January 2") << QDate(2026, 1, 2) << false;
        QTest::newRow("January 3 on a Monday") << QDate(2028, 1, 3) << false;
        QTest::newRow("January 5") << QDate(2026, 1, 5) << true;
        // 3 May 2026 is a Sunday and the 4th and 5th are holidays themselves, so its substitute
        // moves on to Wednesday the 6th.
        QTest::newRow("substitute holiday") << QDate(2026, 5, 6) << false;
        // A Tuesday between two holidays, the 21st and the 23rd, which makes it a holiday too.
        QTest::newRow("citizens' holiday") << QDate(2026, 9, 22) << false;
        QTest::newRow("vernal equinox") << QDate(2026, 3, 20) << false;
        QTest::newRow("day after Sports Day") << QDate(2026, 10, 13) << true;
    }
    void tradingDays()
    {
        QFETCH(QDate, date);
        QTEST(isTradingDay(date), "trading");
    }

    void statesAtTheEdges_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("state");
        // The states go into the table as int, so the column needs no enum type known to QTest;
        // the test casts its result the same way.
        const int open = int(MarketState::Open);
        const int lunch = int(MarketState::LunchBreak);
        const int before = int(MarketState::BeforeOpen);
        const int closed = int(MarketState::Closed);
        const int holiday = int(MarketState::Holiday);
        // The rows down to 15:30 come in pairs a second apart: a boundary second already belongs
        // to the state it starts, so 11:29:59 is open and 11:30 is the lunch break.
        QTest::newRow("08:59:59") << tokyo(2026, 12, 16, 8, 59, 59) << before;
        QTest::newRow("09:00") << tokyo(2026, 12, 16, 9, 0) << open;
        QTest::newRow("11:29:59") << tokyo(2026, 12, 16, 11, 29, 59) << open;
        QTest::newRow("11:30") << tokyo(2026, 12, 16, 11, 30) << lunch;
        QTest::newRow("12:29:59") << tokyo(2026, 12, 16, 12, 29, 59) << lunch;
        QTest::newRow("12:30") << tokyo(2026, 12, 16, 12, 30) << open;
        QTest::newRow("15:29:59") << tokyo(2026, 12, 16, 15, 29, 59) << open;
        QTest::newRow("15:30") << tokyo(2026, 12, 16, 15, 30) << closed;
        QTest::newRow("23:59:59") << tokyo(2026, 12, 16, 23, 59, 59) << closed;
        // Closed lasts only until midnight; from then on the next trading day waits for its
        // opening.
        QTest::newRow("midnight") << tokyo(2026, 12, 17, 0, 0) << before;
        QTest::newRow("15:00 before the longer day") << tokyo(2024, 11, 1, 15, 0) << closed;
        QTest::newRow("14:59:59 before the longer day") << tokyo(2024, 11, 1, 14, 59, 59) << open;
        // Trading still ended at 15:00 on Friday 1 November 2024. The 4th was a holiday, so
        // Tuesday the 5th is the first trading day with the later close.
        QTest::newRow("15:00 on the first longer day") << tokyo(2024, 11, 5, 15, 0) << open;
        QTest::newRow("10:00 on a holiday") << tokyo(2026, 11, 3, 10, 0) << holiday;
        QTest::newRow("10:00 on Saturday") << tokyo(2026, 12, 19, 10, 0) << holiday;
        QTest::newRow("10:00 on December 31") << tokyo(2026, 12, 31, 10, 0) << holiday;
        // 01:00 UTC is 10:00 in Tokyo, whatever the local zone says.
        QTest::newRow("given in UTC")
            << QDateTime(QDate(2026, 12, 16), QTime(1, 0), Qt::UTC) << open;
        // The date in New York is still the 15th; the state must follow Tokyo's date, the 16th.
        QTest::newRow("given in New York time")
            << QDateTime(QDate(2026, 12, 15), QTime(20, 0), QTimeZone(-5 * 3600)) << open;
    }
    void statesAtTheEdges()
    {
        QFETCH(QDateTime, at);
        QTEST(int(marketState(at)), "state");
    }

    void stateTexts()
    {
        QCOMPARE(marketStateText(MarketState::Open), QStringLiteral("取引中"));
        QCOMPARE(marketStateText(MarketState::LunchBreak), QStringLiteral("昼休み"));
        QCOMPARE(marketStateText(MarketState::BeforeOpen), QStringLiteral("取引前"));
        QCOMPARE(marketStateText(MarketState::Closed), QStringLiteral("取引終了"));
        QCOMPARE(marketStateText(MarketState::Holiday), QStringLiteral("休場日"));
    }

    void nextChanges_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("change");
        QTest::addColumn<QDateTime>("opening");
        QTest::newRow("before the opening")
            << tokyo(2026, 12, 16, 8, 59, 59) << tokyo(2026, 12, 16, 9, 0)
            << tokyo(2026, 12, 16, 9, 0);
        // A change is looked for strictly after the given time, so 09:00 does not return itself.
        // The next opening is the one after lunch, since the morning's has already come.
        QTest::newRow("at the opening") << tokyo(2026, 12, 16, 9, 0) << tokyo(2026, 12, 16, 11, 30)
                                        << tokyo(2026, 12, 16, 12, 30);
        QTest::newRow("lunch") << tokyo(2026, 12, 16, 12, 0) << tokyo(2026, 12, 16, 12, 30)
                               << tokyo(2026, 12, 16, 12, 30);
        QTest::newRow("afternoon") << tokyo(2026, 12, 16, 14, 0) << tokyo(2026, 12, 16, 15, 30)
                                   << tokyo(2026, 12, 17, 9, 0);
        // Midnight is a change of its own, from closed to before the opening, though no trading
        // starts then.
        QTest::newRow("after the close") << tokyo(2026, 12, 16, 15, 30) << tokyo(2026, 12, 17, 0, 0)
                                         << tokyo(2026, 12, 17, 9, 0);
        QTest::newRow("Friday evening")
            << tokyo(2026, 12, 18, 20, 0) << tokyo(2026, 12, 19, 0, 0) << tokyo(2026, 12, 21, 9, 0);
        QTest::newRow("year end") << tokyo(2026, 12, 30, 16, 0) << tokyo(2026, 12, 31, 0, 0)
                                  << tokyo(2027, 1, 4, 9, 0);
        // Friday 1 May is followed by the weekend and by holidays up to the 6th, so the opening is
        // on Thursday the 7th, while the state already changes when Saturday begins.
        QTest::newRow("golden week")
            << tokyo(2026, 5, 1, 15, 30) << tokyo(2026, 5, 2, 0, 0) << tokyo(2026, 5, 7, 9, 0);
    }
    void nextChanges()
    {
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, change);
        QFETCH(QDateTime, opening);
        QCOMPARE(nextStateChange(at), change);
        QCOMPARE(nextOpening(at), opening);
        // QDateTime compares instants, so the check above would pass in any zone; that the answer
        // is given in UTC has to be checked by itself.
        QCOMPARE(nextStateChange(at).timeSpec(), Qt::UTC);
    }
};

// No application object is made: these tests are plain calculations and need no event loop.
QTEST_APPLESS_MAIN(TestExchangeCalendar)
#include "tst_exchange_calendar.moc"
