// The watchlist and the price alerts: their stored forms read leniently,
// their rules, and what a restart finds.
#include "core/app_constants.h"
#include "json.h"
#include "market/quote.h"
#include "settings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tickora::watchlist;
using tickora::kSettingsApplication;
using tickora::kSettingsOrganization;

namespace {

// Builds the JSON text of an array of quoted codes counting up from 1000, so a count of 2 gives
// ["1000", "1001"] and a count of 0 gives []. No code repeats, which means a shortened list can
// only come from the size limit and not from the collapsing of repeats.
QString manyCodes(int count)
{
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("\"%1\"").arg(1000 + i);
    return u'[' + codes.join(QStringLiteral(", ")) + u']';
}

} // namespace

// Each scenario works on real QSettings storage kept in a temporary directory, so what one object
// stores can be read back by a second one, which stands in for a restart. A slot whose name ends
// in _data fills the rows for the slot of the same name without that ending, and Qt Test runs the
// latter once per row.
class TestWatchlist : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this once before the other tests and skips them all if it fails. The
    // redirection has to come before a test constructs its QSettings, or that test would work on
    // the settings of whoever runs it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tickora::test::useSettingsIn(m_dir.filePath("settings"));
    }

    // Runs before every test function and again before every data row, so no row sees what an
    // earlier one stored. The "missing" row and the tests that start from an empty list rely on
    // this.
    void init() { tickora::test::clearStoredSettings(); }

    void storedListsReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("codes");
        // A null QString marks the case where the key is not written at all, as opposed to a key
        // that holds unusable text.
        QTest::newRow("missing") << QString() << QStringList();
        QTest::newRow("not JSON") << "[\"7203\"" << QStringList();
        QTest::newRow("an object") << "{\"7203\": true}" << QStringList();
        QTest::newRow("codes") << "[\"7203\", \"130A\"]" << QStringList({"7203", "130A"});
        // The number 7203 is taken as the code "7203", while 1.5, true and null are left out one
        // by one without costing the valid entries around them.
        QTest::newRow("numbers by their digits")
            << "[7203, 1.5, true, null, \"6758\"]" << QStringList({"7203", "6758"});
        // The first occurrence keeps its place: the second 7203 disappears and 6758 stays behind
        // the first.
        QTest::newRow("repeats collapse")
            << "[\"7203\", \"6758\", \"7203\"]" << QStringList({"7203", "6758"});
        // Expects "1000" to "1019", the first entries in stored order, so an overlong list is cut
        // at its end and not rejected as a whole.
        QStringList first20;
        for (int i = 0; i < 20; ++i)
            first20 << QString::number(1000 + i);
        QTest::newRow("10,000 keep the first 20") << manyCodes(10000) << first20;
    }
    void storedListsReadLeniently()
    {
        QFETCH(QString, stored);
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        // The value is written before the Watchlist is constructed, because the list is asked for
        // its codes right after construction. A null text skips the write and leaves the key
        // absent.
        if (!stored.isNull())
            settings.setValue(Watchlist::kKey, stored);
        Watchlist list(settings);
        QTEST(list.codes(), "codes");
    }

    void addRemoveAndReorderAreStoredAtOnce()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        Watchlist list(settings);
        // Counts the signals for the whole test. Two adds, one reorder and one remove make the 4
        // expected at the end; the repeated add, the mismatched reorder and the second remove must
        // not emit.
        QSignalSpy changed(&list, &Watchlist::changed);
        QCOMPARE(list.add("7203"), Watchlist::Added::Yes);
        QCOMPARE(list.add("6758"), Watchlist::Added::Yes);
        QCOMPARE(list.add("7203"), Watchlist::Added::AlreadyThere);
        // Compares the exact text, including the space after the comma, so a change in how the
        // list is written out fails here even if it would still be read correctly.
        QCOMPARE(tickora::test::storedText(Watchlist::kKey),
                 QStringLiteral("[\"7203\", \"6758\"]"));
        QVERIFY(list.reorder({"6758", "7203"}));
        QVERIFY(!list.reorder({"6758", "9999"})); // not the same codes
        // A second Watchlist on the same settings shows that the new order was stored. It also
        // shows that the refused reorder before it left the stored list alone.
        QCOMPARE(Watchlist(settings).codes(), QStringList({"6758", "7203"}));
        QVERIFY(list.remove("6758"));
        QVERIFY(!list.remove("6758"));
        QCOMPARE(tickora::test::storedText(Watchlist::kKey), QStringLiteral("[\"7203\"]"));
        QCOMPARE(changed.size(), 4);
    }

    void aTwentyFirstIsRefused()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        Watchlist list(settings);
        for (int i = 0; i < Watchlist::kMaxCompanies; ++i)
            QCOMPARE(list.add(QString::number(1000 + i)), Watchlist::Added::Yes);
        // Fullness has its own result, distinct from AlreadyThere. 9999 lies outside the codes
        // 1000 to 1019 just added, so it cannot be taken for a repeat.
        QCOMPARE(list.add("9999"), Watchlist::Added::Full);
        // The literal 20 pins the limit itself. The loop above follows kMaxCompanies, so without
        // this line a changed constant would go unnoticed in this test.
        QCOMPARE(list.codes().size(), 20);
        QVERIFY(!list.contains("9999"));
    }

    void storedAlertsReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("not JSON") << "{" << QStringList();
        QTest::newRow("an array") << "[1, 2]" << QStringList();
        // The keys are expected in ascending order, not in the order of the text, which names 7203
        // first. One level is enough for an entry to be kept, as 6758 with only a lower level
        // shows.
        QTest::newRow("levels")
            << "{\"7203\": {\"upper\": 3000, \"lower\": 2500}, \"6758\": {\"lower\": 10}}"
            << QStringList({"6758", "7203"});
        // Covers zero, a negative, a number given as text, an entry that is no object and an
        // object without levels. An entry left with no usable level vanishes entirely, so its code
        // is not among the keys.
        QTest::newRow("levels of no use are dropped")
            << "{\"a\": {\"upper\": 0}, \"b\": {\"lower\": -5}, \"c\": {\"upper\": \"3000\"}, "
               "\"d\": 7, \"e\": {}}"
            << QStringList();
    }
    void storedAlertsReadLeniently()
    {
        QFETCH(QString, stored);
        QTEST(PriceAlerts::levelsFromText(stored).keys(), "codes");
    }

    // Each level fires once per crossing and is re-armed only after the
    // price has gone back past it.
    void crossings()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        PriceAlerts alerts(settings);
        // The arguments are the code, the upper level, the lower level and the current price.
        // 2,800 lies between the two levels, so both start armed.
        alerts.set("7203", 3000.0, 2500.0, 2800.0);
        // Turns the crossings of one observed price into short texts such as "+3000" or "-2500".
        // Each call advances the armed state, so the order of the calls below is part of the test.
        // QString::number keeps six significant digits by default, which is enough for these
        // levels.
        const auto fired = [&](double price) {
            QStringList out;
            for (const Crossing& c : alerts.observe("7203", price))
                out << (c.upward ? QStringLiteral("+") : QStringLiteral("-")) +
                           QString::number(c.level);
            return out;
        };
        QCOMPARE(fired(2900), QStringList());
        QCOMPARE(fired(3000), QStringList({"+3000"})); // reaching counts
        QCOMPARE(fired(3100), QStringList());          // still above: once
        QCOMPARE(fired(2999), QStringList());          // back below: re-armed
        QCOMPARE(fired(3012), QStringList({"+3000"}));
        // The fall from 3,012 to 2,400 passes both levels, but only the lower one announces. For
        // the upper level, the same price merely counts as having gone back below it.
        QCOMPARE(fired(2400), QStringList({"-2500"})); // one jump down
        QCOMPARE(fired(2450), QStringList());
        // 2,600 is above the lower level and re-arms it, which is why exactly 2,500 announces
        // again on the next line.
        QCOMPARE(fired(2600), QStringList());
        QCOMPARE(fired(2500), QStringList({"-2500"}));
        QVERIFY(alerts.observe("6758", 1).isEmpty()); // no levels there

        // A restart finds the armed states as they were: the price still
        // below 2,500 announces nothing again.
        PriceAlerts again(settings);
        QCOMPARE(again.levelsOf("7203"), alerts.levelsOf("7203"));
        // The lower level fired at 2,500 and was not re-armed since. If the armed state were not
        // stored, 2,490 would be announced a second time here.
        QVERIFY(again.observe("7203", 2490).isEmpty());
    }

    void settingALevelThePriceIsPastWaits()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        PriceAlerts alerts(settings);
        // At 3,100 the price is already past the upper level, so the level starts out waiting:
        // 3,200 is silent, 2,900 arms it, and reaching 3,000 then announces once.
        alerts.set("7203", 3000.0, std::nullopt, 3100.0);
        QVERIFY(alerts.observe("7203", 3200).isEmpty());
        QVERIFY(alerts.observe("7203", 2900).isEmpty());
        QCOMPARE(alerts.observe("7203", 3000).size(), 1);
        // Setting neither level removes the code's entry altogether, in memory and in the stored
        // text, instead of keeping an empty one.
        alerts.set("7203", std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(!alerts.levelsOf("7203"));
        QCOMPARE(tickora::test::storedText(PriceAlerts::kKey), QStringLiteral("{}"));
    }

    // What the alert dialog says of a level the price already stands at or
    // past is what then happens: the prices after it are observed in turn,
    // and each announces as many crossings as listed.
    void whatAWaitingLevelSaysHappens_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("price"); // 0: not known yet
        QTest::addColumn<QString>("said");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<int>>("crossings");
        // Returning to exactly 4,300 does not arm the level, since the price has to be above it.
        // 4,301 arms it, the next 4,300 announces, and 4,280 is silent because the level has
        // already fired.
        QTest::newRow("a lower level above the price")
            << false << 4300.0 << 4284.0
            << QStringLiteral("現在値 4,284円はすでに下限 4,300円以下のため、今は通知しません。"
                              "株価がいったん4,300円を上回り、その後4,300円以下になったときに"
                              "通知します。")
            << QList<double>{4250, 4300, 4301, 4320, 4300, 4280} << QList<int>{0, 0, 0, 0, 1, 0};
        // Standing exactly at the level counts as past it, so the level waits. Half a yen above,
        // 4,284.5, is enough to arm it.
        QTest::newRow("a lower level at the price")
            << false << 4284.0 << 4284.0
            << QStringLiteral("現在値 4,284円はすでに下限 4,284円以下のため、今は通知しません。"
                              "株価がいったん4,284円を上回り、その後4,284円以下になったときに"
                              "通知します。")
            << QList<double>{4284, 4284.5, 4284} << QList<int>{0, 0, 1};
        // The mirror case for an upper level: 2,000 itself is not yet below it, 1,999 arms it, and
        // the return to 2,000 announces.
        QTest::newRow("an upper level below the price")
            << true << 2000.0 << 2358.5
            << QStringLiteral("現在値 2,358.5円はすでに上限 2,000円以上のため、今は通知しません。"
                              "株価がいったん2,000円を下回り、その後2,000円以上になったときに"
                              "通知します。")
            << QList<double>{2100, 2000, 1999, 2000} << QList<int>{0, 0, 0, 1};
        // On the near side the level is armed at once, so no text is expected and the first price
        // to reach 4,200 announces.
        QTest::newRow("a lower level below the price")
            << false << 4200.0 << 4284.0 << QString() << QList<double>{4250, 4200}
            << QList<int>{0, 1};
        QTest::newRow("an upper level above the price")
            << true << 4300.0 << 4284.0 << QString() << QList<double>{4299, 4300}
            << QList<int>{0, 1};
        // Without a price the first one decides, and nothing is said yet.
        QTest::newRow("no price yet") << false << 4300.0 << 0.0 << QString()
                                      << QList<double>{4284, 4301, 4300} << QList<int>{0, 0, 1};
    }
    void whatAWaitingLevelSaysHappens()
    {
        QFETCH(bool, upper);
        QFETCH(double, level);
        QFETCH(double, price);
        QFETCH(QList<double>, prices);
        QFETCH(QList<int>, crossings);
        // The 0 in the price column stands for an unknown price and becomes an empty optional, so
        // it is never passed on as a price of zero.
        const std::optional<double> known = price > 0 ? std::optional<double>(price) : std::nullopt;
        const std::optional<double> upperLevel =
            upper ? std::optional<double>(level) : std::nullopt;
        const std::optional<double> lowerLevel =
            upper ? std::nullopt : std::optional<double>(level);
        // The text is derived from settleLevels() alone, with no earlier levels given and before
        // anything is stored.
        QTEST(waitingText(settleLevels(std::nullopt, upperLevel, lowerLevel, known), known),
              "said");

        QSettings settings(kSettingsOrganization, kSettingsApplication);
        PriceAlerts alerts(settings);
        alerts.set("7203", upperLevel, lowerLevel, known);
        // Ties the text to the behaviour: set() must leave the same levels that the text was made
        // from. Passing no earlier levels matches, because the settings were cleared before this
        // row.
        QCOMPARE(*alerts.levelsOf("7203"),
                 settleLevels(std::nullopt, upperLevel, lowerLevel, known));
        QList<int> announced;
        // Collects one count per price, so the comparison shows at which price a crossing came and
        // not merely how many there were.
        for (double next : prices)
            announced << int(alerts.observe("7203", next).size());
        QCOMPARE(announced, crossings);
    }

    // A level left as it was keeps waiting, and says so with or without a
    // price; a level moved to the near side is armed and says nothing.
    void aStoredWaitingLevelIsSaid()
    {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        PriceAlerts alerts(settings);
        alerts.set("7203", std::nullopt, 4300.0, 4284.0);
        const auto stored = alerts.levelsOf("7203");
        QVERIFY(stored && !stored->lowerArmed);
        // The earlier levels are passed in this time. The lower level is unchanged at 4,300, so it
        // goes on waiting, while the text quotes the price given now, 4,290, and not the 4,284 it
        // was set at.
        QVERIFY(waitingText(settleLevels(stored, std::nullopt, 4300.0, 4290.0), 4290.0)
                    .startsWith(QStringLiteral("現在値 4,290円はすでに下限 4,300円以下のため")));
        QCOMPARE(
            waitingText(settleLevels(stored, std::nullopt, 4300.0, std::nullopt), std::nullopt),
            QStringLiteral("株価はすでに下限 4,300円に達しているため、今は通知しません。"
                           "株価がいったん4,300円を上回り、その後4,300円以下になったときに"
                           "通知します。"));
        // Moved to 4,200, the level is below the price of 4,284, so the earlier waiting state no
        // longer applies and the text is empty.
        QCOMPARE(waitingText(settleLevels(stored, std::nullopt, 4200.0, 4284.0), 4284.0),
                 QString());
    }

    // Setting or confirming levels: {armed before, price known, level
    // changed} gives the state the upper level is left in, and what a price
    // past it (3,100) announces next. Starting from "not armed" means the
    // price went past 3,000 before.
    void confirmingLevels_data()
    {
        QTest::addColumn<bool>("armedBefore");
        QTest::addColumn<bool>("priceKnown");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("state"); // armed, waiting, pending
        QTest::addColumn<int>("announcedAt3100");
        // Unchanged: the state stays, known price or not.
        QTest::newRow("armed, known, unchanged") << true << true << false << "armed" << 1;
        QTest::newRow("armed, unknown, unchanged") << true << false << false << "armed" << 1;
        QTest::newRow("waiting, known, unchanged") << false << true << false << "waiting" << 0;
        QTest::newRow("waiting, unknown, unchanged") << false << false << false << "waiting" << 0;
        // Changed to 3,050 with the price at 3,200: it stands past the level.
        QTest::newRow("armed, known, changed") << true << true << true << "waiting" << 0;
        QTest::newRow("waiting, known, changed") << false << true << true << "waiting" << 0;
        // Changed while the price is unknown: the first price decides.
        QTest::newRow("armed, unknown, changed") << true << false << true << "pending" << 0;
        QTest::newRow("waiting, unknown, changed") << false << false << true << "pending" << 0;
    }
    void confirmingLevels()
    {
        QFETCH(bool, armedBefore);
        QFETCH(bool, priceKnown);
        QFETCH(bool, changed);
        QFETCH(QString, state);
        QFETCH(int, announcedAt3100);
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        PriceAlerts alerts(settings);
        // With the price at 2,000 the upper level starts armed. The rows that need it waiting then
        // let 3,300 fire it, which also stores the new state.
        alerts.set("7203", 3000.0, std::nullopt, 2000.0);
        if (!armedBefore)
            QCOMPARE(alerts.observe("7203", 3300).size(), 1);
        // Taken after the optional firing, so it holds the state that confirming an unchanged
        // level has to preserve.
        const QString storedBefore = tickora::test::storedText(PriceAlerts::kKey);

        // 3,200 is past both 3,000 and 3,050. Only whether the level changed and whether the price
        // is known can therefore make a difference between the rows.
        alerts.set("7203", changed ? 3050.0 : 3000.0, std::nullopt,
                   priceKnown ? std::optional<double>(3200) : std::nullopt);
        const PriceLevels levels = *alerts.levelsOf("7203");
        // Pending is asked first and wins over the armed flag, since a level not yet decided is
        // neither armed nor waiting.
        const QString shown = levels.upperPending ? QStringLiteral("pending")
                              : levels.upperArmed ? QStringLiteral("armed")
                                                  : QStringLiteral("waiting");
        QCOMPARE(shown, state);
        if (!changed) // nothing to store
            QCOMPARE(tickora::test::storedText(PriceAlerts::kKey), storedBefore);
        // A restart finds the same state, pending included.
        QCOMPARE(PriceAlerts(settings).levelsOf("7203"), alerts.levelsOf("7203"));
        // An armed level fires at 3,100. A waiting one stays silent, and a pending one uses this
        // first price to decide its state without announcing it.
        QCOMPARE(alerts.observe("7203", 3100).size(), announcedAt3100);
        // After the first price a pending level is decided: the price stood
        // past it, so it waits for the price to come back.
        QVERIFY(!alerts.levelsOf("7203")->upperPending);
        // From here all rows behave alike, since at 3,100 the level has either fired or been left
        // waiting. 2,900 is below both 3,000 and 3,050 and arms it in every row.
        QVERIFY(alerts.observe("7203", 3150).isEmpty());
        QVERIFY(alerts.observe("7203", 2900).isEmpty());
        QCOMPARE(alerts.observe("7203", 3100).size(), 1);
    }

    // Only a finite JSON number above zero in the reply is a price for the
    // levels: a placeholder 0, a negative, a boolean or a text never
    // crosses, armed as the levels are.
    void onlyARealPriceCrosses_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("crossings");
        QTest::newRow("zero") << QByteArray(R"({"price": 0})") << 0;
        QTest::newRow("zero point zero") << QByteArray(R"({"price": 0.0})") << 0;
        QTest::newRow("negative") << QByteArray(R"({"price": -5})") << 0;
        QTest::newRow("false") << QByteArray(R"({"price": false})") << 0;
        // If a boolean were converted to a number, true would count as 1, which is under the lower
        // level of 2,000 and would announce.
        QTest::newRow("true") << QByteArray(R"({"price": true})") << 0;
        QTest::newRow("text") << QByteArray(R"({"price": "1"})") << 0;
        QTest::newRow("a real low price") << QByteArray(R"({"price": 1.5})") << 1;
    }
    void onlyARealPriceCrosses()
    {
        QFETCH(QByteArray, reply);
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        PriceAlerts alerts(settings);
        // The lower level is armed, as 2,500 is above 2,000. Any value wrongly taken as a price,
        // be it 0, -5 or 1, would cross it at once, so a count of 0 shows that the value was
        // refused.
        alerts.set("9999", std::nullopt, 2000.0, 2500.0);
        const tickora::market::QuoteResult quote =
            tickora::market::readQuote(tickora::test::parsed(reply));
        int crossings = 0;
        // Both the reading and its trade price are optional, and both are checked before the
        // dereference. Without either, nothing is observed and the count stays 0.
        if (quote.reading && quote.reading->tradePrice)
            crossings = int(alerts.observe("9999", *quote.reading->tradePrice).size());
        QTEST(crossings, "crossings");
        // observe() itself takes no price at or below zero either.
        QVERIFY(alerts.observe("9999", 0).isEmpty());
        QVERIFY(alerts.observe("9999", -1).isEmpty());
    }

    void levelInputs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Zero serves two kinds of row: with ok true the empty field is accepted as "no level",
        // with ok false the input was refused.
        QTest::addColumn<double>("value"); // 0: no level
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("spaces") << "  " << true << 0.0;
        QTest::newRow("whole") << "3000" << true << 3000.0;
        QTest::newRow("grouped") << "3,000" << true << 3000.0;
        QTest::newRow("fraction") << "2512.5" << true << 2512.5;
        QTest::newRow("full-width digits") << "３０００" << true << 3000.0;
        QTest::newRow("zero") << "0" << false << 0.0;
        QTest::newRow("negative") << "-5" << false << 0.0;
        QTest::newRow("words") << "高い" << false << 0.0;
        // The exponent is beyond the range of a double, so the text looks like a number but has no
        // finite value, and it is refused.
        QTest::newRow("infinite") << "1e999" << false << 0.0;
    }
    void levelInputs()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const LevelInput input = readLevelInput(text);
        QTEST(input.ok, "ok");
        // An absent value is read as 0, which matches the data column. Refused input is checked
        // here too and must not carry a value other than 0.
        QCOMPARE(input.value.value_or(0), value);
    }

    void crossingTexts()
    {
        // The values are the code, the level, the price and the direction. The text puts the price
        // first and the level in the brackets, with 以上 for an upward crossing and 以下 for a
        // downward one.
        QCOMPARE(crossingText({"7203", 3000, 3012, true}, QStringLiteral("トヨタ自動車")),
                 QStringLiteral("7203 トヨタ自動車 3,012（3,000 以上になりました）"));
        QCOMPARE(crossingText({"7203", 2500, 2489.5, false}, QStringLiteral("トヨタ自動車")),
                 QStringLiteral("7203 トヨタ自動車 2,489.5（2,500 以下になりました）"));
        // Without a company name the text has a single space between code and price, not the two
        // that simply joining the parts would give.
        QCOMPARE(crossingText({"9999", 10, 9, false}, QString()),
                 QStringLiteral("9999 9（10 以下になりました）"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWatchlist)
#include "tst_watchlist.moc"
