// Holdings: typed and stored share counts and costs, the stored form read
// leniently and written exactly; and the figures a held row and the
// summary show, against figures worked out by hand.
#include "core/app_constants.h"
#include "json.h"
#include "settings.h"
#include "watchlist/holdings.h"
#include "watchlist/portfolio.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tickora::watchlist;
using tickora::market::QuoteReading;

namespace {

// Sets the two members the figures are tested with and leaves the others at their defaults; a
// change left out stands for one that is not known.
QuoteReading quote(std::optional<double> price, std::optional<double> change = std::nullopt)
{
    QuoteReading r;
    r.price = price;
    r.change = change;
    return r;
}

} // namespace

// Most tests pass values straight to functions that read, reckon or format. Only the one that
// stores and reads back goes through QSettings, and the set-up here serves that one.
class TestHoldings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before any QSettings is opened, so that the tests write into the temporary
        // directory and not into the user's own settings.
        tickora::test::useSettingsIn(m_dir.path());
    }
    // Runs before every test and every row, so the stored text compared later holds only what that
    // test wrote.
    void init() { tickora::test::clearStoredSettings(); }

    void shares_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("shares"); // 0: refused
        QTest::newRow("plain") << "100" << qint64(100);
        QTest::newRow("grouped") << "1,000" << qint64(1000);
        QTest::newRow("full-width") << "２００" << qint64(200);
        QTest::newRow("with 株") << "300株" << qint64(300);
        QTest::newRow("spaces around") << " 5 " << qint64(5);
        // The limit itself is accepted and one share more is refused, which pins the bound at
        // exactly 1,000,000,000.
        QTest::newRow("the most") << "1000000000" << qint64(1000000000);
        QTest::newRow("absurd") << "1000000001" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-100" << qint64(0);
        QTest::newRow("fraction") << "10.5" << qint64(0);
        // A general number parser would read this as 1000; only plain digits count as a share
        // count.
        QTest::newRow("exponent") << "1e3" << qint64(0);
        QTest::newRow("text") << "百" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void shares()
    {
        QFETCH(QString, text);
        QFETCH(qint64, shares);
        // A refusal is turned into 0 so one column can hold both outcomes. That is unambiguous
        // because 0 is itself refused.
        QCOMPARE(readShares(text).value_or(0), shares);
    }

    // Costs are held as whole hundredths of a yen: "2,345.67" is 234567, and a single decimal as
    // in "2345.5" counts as fifty hundredths, 234550.
    void costs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents"); // 0: refused
        QTest::newRow("whole") << "2345" << qint64(234500);
        QTest::newRow("two decimals") << "2,345.67" << qint64(234567);
        QTest::newRow("one decimal") << "2345.5" << qint64(234550);
        QTest::newRow("with 円") << "1,200円" << qint64(120000);
        QTest::newRow("full-width") << "１２３．４" << qint64(12340);
        QTest::newRow("a sen") << "0.01" << qint64(1);
        // Refused rather than rounded, so a cost is never kept as something other than what was
        // typed.
        QTest::newRow("three decimals") << "1.234" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-5" << qint64(0);
        // One hundredth above 100,000,000.
        QTest::newRow("too dear") << "100000000.01" << qint64(0);
        QTest::newRow("not a number") << "abc" << qint64(0);
        QTest::newRow("a lone point") << "." << qint64(0);
    }
    void costs()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QCOMPARE(readCostCents(text).value_or(0), cents);
    }

    void storedFormsReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("good") << R"({"7203":{"shares":100,"cost":2345.67}})" << QStringList{"7203"};
        QTest::newRow("a whole cost")
            << R"({"7203":{"shares":100,"cost":2500}})" << QStringList{"7203"};
        QTest::newRow("cost as text")
            << R"({"7203":{"shares":100,"cost":"2345.67"}})" << QStringList{"7203"};
        // Each entry but the last has one fault: no shares, part of a share, a negative cost,
        // shares as text, no object at all, three decimals. Only "g" survives, so a bad entry
        // costs itself and not its neighbours. Text is accepted for a cost but not for shares.
        QTest::newRow("bad entries dropped")
            << R"({"a":{"shares":0,"cost":1},"b":{"shares":1.5,"cost":1},"c":{"shares":1,"cost":-1},)"
               R"("d":{"shares":"10","cost":1},"e":7,"f":{"shares":1,"cost":1.234},"g":{"shares":1,"cost":1}})"
            << QStringList{"g"};
        QTest::newRow("not JSON") << "{" << QStringList();
        QTest::newRow("an array") << "[]" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void storedFormsReadLeniently()
    {
        QFETCH(QString, stored);
        QTEST(Holdings::fromText(stored).keys(), "codes");
    }

    // Stored numbers read as the decimals they were written as.
    void storedCosts_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("cents"); // 0: not a cost
        QTest::newRow("whole") << 2500.0 << qint64(250000);
        // A double cannot hold 2345.67 exactly, so cutting off after multiplying by 100 could lose
        // a hundredth; the result must be the nearest one.
        QTest::newRow("two decimals") << 2345.67 << qint64(234567);
        QTest::newRow("one decimal") << 0.1 << qint64(10);
        // 9,999,999,999 hundredths do not fit in 32 bits, hence the 64-bit type.
        QTest::newRow("large") << 99999999.99 << qint64(9999999999);
        QTest::newRow("three decimals") << 1.234 << qint64(0);
        QTest::newRow("zero") << 0.0 << qint64(0);
    }
    void storedCosts()
    {
        QFETCH(double, stored);
        QFETCH(qint64, cents);
        QCOMPARE(costCentsFromDouble(stored).value_or(0), cents);
    }

    // Written and read back exactly, through a real QSettings.
    void storedAndReadBack()
    {
        QSettings settings(tickora::kSettingsOrganization, tickora::kSettingsApplication);
        Holdings holdings(settings);
        // Watches from before the first change, so every signal is counted; three calls to set
        // must give two, as the repeated one changes nothing.
        QSignalSpy changed(&holdings, &Holdings::changed);
        holdings.set("7203", {100, 234567});
        holdings.set("6758", {3, 10});
        holdings.set("6758", {3, 10}); // the same: nothing to store
        QCOMPARE(changed.size(), 2);
        // Entries are written in order of code, although 7203 was set first, and hundredths go out
        // as yen: 10 becomes 0.1 and 234567 becomes 2345.67.
        QCOMPARE(tickora::test::storedText(Holdings::kKey),
                 QStringLiteral(
                     R"({"6758":{"shares":3,"cost":0.1},"7203":{"shares":100,"cost":2345.67}})"));
        // A second object on the same settings sees only what was stored, so equality shows that
        // nothing was lost on the way. The removal below is checked the same way.
        Holdings again(settings);
        QCOMPARE(again.all(), holdings.all());
        holdings.remove("6758");
        QCOMPARE(Holdings(settings).all().keys(), QStringList{"7203"});
    }

    // A held row's figures, worked out by hand: 7203 100 shares at
    // 2,345.67 now 2,358 (change -16.5).
    void figuresByHand()
    {
        const Holding toyota{100, 234567};
        const auto t = holdingFigures(toyota, quote(2358, -16.5));
        QVERIFY(t);
        // 2,358 yen times 100 shares is 235,800 yen, or 23,580,000 hundredths. The cost is 234567
        // * 100 = 23,456,700, which leaves a gain of 123,300, and today's change is -16.5 * 100 =
        // -1,650 yen.
        QCOMPARE(t->valueCents, qint64(23580000));
        QCOMPARE(t->costCents, qint64(23456700));
        QCOMPARE(t->gainCents, qint64(123300));
        QCOMPARE(*t->todayCents, qint64(-165000));
        // 1,233 out of 234,567 is 0.5256 percent, shown as 0.53.
        QCOMPARE(heldLine(toyota, t).text, QStringLiteral("100株 評価損益 +1,233円（+0.53%）"));
        // The direction follows the gain since purchase: it is a rise although the price fell
        // today.
        QCOMPARE(heldLine(toyota, t).direction, tickora::market::Direction::Rise);
        // Without figures only the share count is shown, and no direction is claimed.
        QCOMPARE(heldLine(toyota, std::nullopt).text, QStringLiteral("100株"));
        QCOMPARE(heldLine(toyota, std::nullopt).direction, tickora::market::Direction::Flat);
    }

    // The summary of three holdings, worked out by hand, as each row
    // stands: 7203 100 shares at 2,345.67 quoted 2,358 (change -16.5),
    // worth 235,800 (gain 1,233, today -1,650); 6758 30 at 3,000 quoted
    // 3,120.5 (+70.5), worth 93,615 (gain 3,615, today +2,115); 9984 10 at
    // 5,000 quoted 5,501 (+40), worth 55,010 (gain 5,010, today +400).
    // "current": its last refresh gave that quote; "earlier": it gave it
    // before a refresh that failed; "never": it failed without ever a
    // price; "waiting": not answered yet; "no change": current, without a
    // change; "-": not held.
    void summaries_data()
    {
        QTest::addColumn<QStringList>("rows"); // 7203, 6758, 9984
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("notes");
        // The sums are 235,800 + 93,615 + 55,010 = 384,425 and 1,233 + 3,615 + 5,010 = 9,858; the
        // percentage is 9,858 over the cost of 374,567, about 2.63.
        QTest::newRow("all current")
            << QStringList{"current", "current", "current"}
            << "評価額 384,425円 ｜ 評価損益 +9,858円（+2.63%） ｜ 本日 +865円" << QStringList();
        QTest::newRow("two at their earlier price")
            << QStringList{"current", "earlier", "earlier"}
            << "評価額 384,425円 ｜ 評価損益 +9,858円（+2.63%） ｜ 本日 +865円"
            << QStringList{"（2社は前回の株価）"};
        // A company without a price is left out of the cost as well as the value: 4,848 is divided
        // by 234,567 + 90,000 = 324,567, giving 1.49. With its cost left in, the percentage would
        // come out too low.
        QTest::newRow("one never priced, left out")
            << QStringList{"current", "current", "never"}
            << "評価額 329,415円 ｜ 評価損益 +4,848円（+1.49%） ｜ 本日 +465円"
            << QStringList{"（1社は株価なし）"};
        QTest::newRow("one of each")
            << QStringList{"earlier", "never", "current"}
            << "評価額 290,810円 ｜ 評価損益 +6,243円（+2.19%） ｜ 本日 -1,250円"
            << QStringList{"（1社は前回の株価）", "（1社は株価なし）"};
        QTest::newRow("nothing ever priced")
            << QStringList{"never", "never", "never"} << "評価額 -- ｜ 評価損益 -- ｜ 本日 --"
            << QStringList{"（3社は株価なし）"};
        QTest::newRow("one held, never priced")
            << QStringList{"-", "never", "-"} << "評価額 -- ｜ 評価損益 -- ｜ 本日 --"
            << QStringList{"（1社は株価なし）"};
        QTest::newRow("just after start") << QStringList{"waiting", "waiting", "waiting"}
                                          << "評価額 -- ｜ 評価損益 -- ｜ 本日 --" << QStringList();
        // One unanswered row holds back the totals and the notes alike, even though 6758 has an
        // earlier price to count with.
        QTest::newRow("one just imported, the others failed")
            << QStringList{"never", "earlier", "waiting"} << "評価額 -- ｜ 評価損益 -- ｜ 本日 --"
            << QStringList();
        // Value and gain need only the price, so they are shown while today's figure stays open.
        QTest::newRow("no change known")
            << QStringList{"no change", "-", "-"}
            << "評価額 235,800円 ｜ 評価損益 +1,233円（+0.53%） ｜ 本日 --" << QStringList();
        QTest::newRow("nothing held") << QStringList{"-", "-", "-"} << "" << QStringList();
    }
    void summaries()
    {
        QFETCH(QStringList, rows);
        // Codes, holdings and quotes are parallel lists: position i is the same company in all
        // three, and in the row's words.
        const QStringList codes{"7203", "6758", "9984"};
        const QList<Holding> holdings{{100, 234567}, {30, 300000}, {10, 500000}};
        const QList<QuoteReading> quotes{quote(2358, -16.5), quote(3120.5, 70.5), quote(5501, 40)};
        QMap<QString, Holding> held;
        QHash<QString, QuoteReading> readings;
        QSet<QString> failed;
        for (int i = 0; i < 3; ++i) {
            if (rows[i] == "-")
                continue;
            held.insert(codes[i], holdings[i]);
            // "Earlier" gets the same quote as "current" and is also marked as failed below;
            // having both is what sets it apart, while "never" is marked as failed without a
            // reading.
            if (rows[i] == "current" || rows[i] == "earlier")
                readings.insert(codes[i], quotes[i]);
            if (rows[i] == "no change")
                readings.insert(codes[i], quote(quotes[i].price));
            if (rows[i] == "earlier" || rows[i] == "never")
                failed.insert(codes[i]);
        }
        const PortfolioSummary summary = summarize(held, readings, failed);
        // Each held company falls into exactly one of the four counts, so none is dropped silently
        // or counted twice.
        QCOMPARE(summary.current + summary.earlier + summary.unpriced + summary.waiting,
                 int(held.size()));
        QTEST(summaryFields(summary).join(QStringLiteral(" ｜ ")), "text");
        QTEST(summaryNotes(summary), "notes");
    }

    // Whole yen round half away from zero; signs as the change label has them.
    void money_data()
    {
        // Rounding is by size, not downwards: 12.50 yen becomes 13 and -12.50 becomes -13, while
        // 12.49 stays at 12.
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("signedText");
        QTest::newRow("half up") << qint64(1250) << "+13円";
        QTest::newRow("under half") << qint64(1249) << "+12円";
        QTest::newRow("half down") << qint64(-1250) << "-13円";
        // Less than half a yen rounds to nothing, and the minus sign must go with it.
        QTest::newRow("nothing") << qint64(-49) << "0円";
        QTest::newRow("large") << qint64(123456789012) << "+1,234,567,890円";
    }
    void money()
    {
        QFETCH(qint64, cents);
        QTEST(signedYenText(cents), "signedText");
    }
};

QTEST_GUILESS_MAIN(TestHoldings)
#include "tst_holdings.moc"
