/*
 * Checks how a service reply becomes the quote on screen, with neither network nor event loop.
 * Table rows hold JSON text, which parsed() turns into a value; readQuote() makes of it either a
 * reading or a failure text, and quoteDisplay() formats the reading. ok() has to hold before the
 * reading is dereferenced, so the tests check it first. Together the rows fix which member name is
 * read, when change and percent are derived, and what decides the colour. The symbol used to ask
 * for a quote is tested apart from this.
 */
#include "company/company.h"
#include "json.h"
#include "market/quote.h"

#include <QTest>

using namespace tickora::market;
using tickora::test::parsed;

namespace {

// The direction passes through the test tables as a plain int, so the enum values are cast once
// here. The names follow the Japanese custom of showing a rise in red.
const int kRed = int(tickora::market::Direction::Rise);
const int kBlue = int(tickora::market::Direction::Fall);
const int kGrey = int(tickora::market::Direction::Flat);

} // namespace

class TestQuote : public QObject {
    Q_OBJECT

private slots:
    void quoteSymbol_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own symbol, upper-cased") << "130A"
                                                 << "130a.t"
                                                 << "130A.T";
        QTest::newRow("code and .T") << "1001"
                                     << ""
                                     << "1001.T";
        QTest::newRow("code with a letter") << "130a"
                                            << ""
                                            << "130A.T";
        QTest::newRow("symbol wins over code") << "7203"
                                               << "7203.t"
                                               << "7203.T";
        // Even a company with neither code nor symbol gives a non-empty result, so an empty return
        // cannot serve as a sign that the company is unknown.
        QTest::newRow("no code, no symbol") << ""
                                            << ""
                                            << ".T";
    }
    void quoteSymbol()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        tickora::company::Company company;
        company.code = code;
        company.symbol = symbol;
        QCOMPARE(tickora::company::quoteSymbol(company), expected);
    }

    void shownQuote_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("direction");

        // Without a given change it is price minus prev, 2850 - 2800 = 50; without a given percent
        // it is that change over prev, 50 / 2800 = 1.786 %, shown with two decimals.
        QTest::newRow("price and prev") << QByteArray(R"({"price": 2850, "prev": 2800})") << "2,850"
                                        << "前日比 +50（+1.79%）" << kRed;
        QTest::newRow("data: currentPrice, previousClose")
            << QByteArray(R"({"data": {"currentPrice": 1234.5, "previousClose": 1250}})")
            << "1,234.5"
            << "前日比 -15.5（-1.24%）" << kBlue;
        QTest::newRow("data: regularMarket names")
            << QByteArray(R"({"data": {"regularMarketPrice": 512.3,
                   "regularMarketPreviousClose": 500, "regularMarketChange": 12.3,
                   "regularMarketChangePercent": 2.46}})")
            << "512.3"
            << "前日比 +12.3（+2.46%）" << kRed;
        // -0.5 / 2850.5 is about -0.0175 %, which rounds to -0.02.
        QTest::newRow("small fall") << QByteArray(R"({"price": 2850, "prev": 2850.5})") << "2,850"
                                    << "前日比 -0.5（-0.02%）" << kBlue;
        QTest::newRow("unchanged") << QByteArray(R"({"price": 100, "prev": 100})") << "100"
                                   << "前日比 0（0.00%）" << kGrey;
        // The percent needs prev, which is missing here, so it stays absent. The direction is
        // taken from the percent, hence grey despite a change of +5.
        QTest::newRow("change without prev")
            << QByteArray(R"({"price": 100, "change": 5})") << "100"
            << "前日比 +5（--）" << kGrey;
        // The change 100 - 0 can still be formed, but the percent would divide by zero and is left
        // absent.
        QTest::newRow("zero prev gives no percent")
            << QByteArray(R"({"price": 100, "prev": 0})") << "100"
            << "前日比 +100（--）" << kGrey;
        // A percent given as text is parsed. The null change cannot be derived either, as there is
        // no prev.
        QTest::newRow("change null, percent as text")
            << QByteArray(R"({"price": 100, "change": null, "changePct": "1.5"})") << "100"
            << "前日比 --（+1.50%）" << kRed;
        // Members are looked up inside "data" only when it is an object; an array or null there
        // leaves the top level in use.
        QTest::newRow("data an array: top level read")
            << QByteArray(R"({"data": [1], "price": 10})") << "10"
            << "前日比 --（--）" << kGrey;
        QTest::newRow("data null: top level read")
            << QByteArray(R"({"data": null, "price": 10, "prev": 20})") << "10"
            << "前日比 -10（-50.00%）" << kBlue;
        // Derivation runs one way: a change is not worked back from price and percent.
        QTest::newRow("pct is the second percent name")
            << QByteArray(R"({"price": 100, "pct": -3})") << "100"
            << "前日比 --（-3.00%）" << kBlue;
        // A name that is present ends the search even when its value is null, so pct is never
        // consulted. The value then counts as absent and is derived: 10 / 100 = 10 %.
        QTest::newRow("changePct null hides pct, percent derived")
            << QByteArray(R"({"price": 110, "prev": 100, "changePct": null, "pct": -5})") << "110"
            << "前日比 +10（+10.00%）" << kRed;
        QTest::newRow("colour follows the percent, not the change")
            << QByteArray(R"({"price": 100, "change": 5, "changePct": -1})") << "100"
            << "前日比 +5（-1.00%）" << kBlue;
        // Surrounding blanks are ignored and full-width digits count as digits, so this row gives
        // the same result as the first one.
        QTest::newRow("numbers as text")
            << QByteArray(R"({"price": " 2850 ", "prev": "２８００"})") << "2,850"
            << "前日比 +50（+1.79%）" << kRed;
        // The minus sign of a negative zero survives formatting, but the value compares equal to
        // zero, so it is not a fall.
        QTest::newRow("negative zero percent is grey")
            << QByteArray(R"({"price": 1, "changePct": -0})") << "1"
            << "前日比 --（-0.00%）" << kGrey;
    }
    void shownQuote()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, price);
        QFETCH(QString, change);
        QFETCH(int, direction);
        const QuoteResult result = readQuote(parsed(reply));
        // This stops the test with the failure text as its message before the reading is
        // dereferenced below.
        QVERIFY2(result.ok(), qPrintable(result.failure));
        QVERIFY(result.failure.isEmpty());
        const QuoteDisplay display = quoteDisplay(*result.reading);
        QCOMPARE(display.price, price);
        QCOMPARE(display.change, change);
        QCOMPARE(int(display.direction), direction);
        // At a glance: the name, the price and the percent of the change.
        const QString pct = change.section(u'（', 1).chopped(1);
        // For "前日比 +50（+1.79%）" section() leaves "+1.79%）" and chopped() drops the closing
        // bracket, so the glance text ends in "2,850 +1.79%". An absent percent appears there as
        // "--".
        QCOMPARE(glanceText(QStringLiteral("トヨタ自動車"), &display),
                 QStringLiteral("トヨタ自動車 ") + price + u' ' + pct);
        QCOMPARE(glanceText(QStringLiteral("トヨタ自動車"), nullptr),
                 QStringLiteral("トヨタ自動車"));
    }

    void failedQuote_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");
        const QString noPrice = QStringLiteral("株価データを取得できませんでした。");
        const QString badFormat = QStringLiteral("株価データ形式が不正です。");
        // Two failures are told apart: an object without a usable price, and a reply that is no
        // object at all. In this row the null under the first name stops the search before
        // currentPrice.
        QTest::newRow("present null price hides currentPrice")
            << QByteArray(R"({"price": null, "currentPrice": 2850})") << noPrice;
        // Grouping commas are written for display but not accepted on input.
        QTest::newRow("data: grouped text is no number")
            << QByteArray(R"({"data": {"price": "2,850"}})") << noPrice;
        // The object to read is chosen once for the whole reply; there is no fallback to the top
        // level for a single missing member.
        QTest::newRow("data object without price hides the top level")
            << QByteArray(R"({"data": {"prev": 5}, "price": 10})") << noPrice;
        QTest::newRow("ok false and error are not read")
            << QByteArray(R"({"ok": false, "error": "unknown symbol"})") << noPrice;
        QTest::newRow("empty object") << QByteArray("{}") << noPrice;
        // The largest double is about 1.8e308, so 1e400 has no finite value and counts as no
        // price.
        QTest::newRow("price beyond the double range")
            << QByteArray(R"({"price": 1e400})") << noPrice;
        QTest::newRow("array") << QByteArray(R"([{"price": 1}])") << badFormat;
        QTest::newRow("text") << QByteArray(R"("2850")") << badFormat;
        QTest::newRow("number") << QByteArray("2850") << badFormat;
        QTest::newRow("null") << QByteArray("null") << badFormat;
    }
    void failedQuote()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        const QuoteResult result = readQuote(parsed(reply));
        QVERIFY(!result.ok());
        QCOMPARE(result.failure, failure);
    }

    void statusTexts()
    {
        QCOMPARE(kQuoteFailedPrefix + readQuote(parsed("[]")).failure,
                 QStringLiteral("株価を取得できませんでした: 株価データ形式が不正です。"));
        QCOMPARE(kQuoteLoadingText, QStringLiteral("株価を取得中…"));
        QCOMPARE(kQuoteDoneText, QStringLiteral("ORIVEXから株価を取得しました。"));
    }

    void updateTime_data()
    {
        // Values that are empty, null, false or zero give no update line at all, not even the
        // prefix; others are shown as text.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("updated");
        QTest::newRow("text") << QByteArray(R"("updatedAt": "2024-05-31 15:00")")
                              << "更新: 2024-05-31 15:00";
        QTest::newRow("empty updatedAt hides updated_at")
            << QByteArray(R"("updatedAt": "", "updated_at": "2024-05-31 15:00")") << "";
        QTest::newRow("null updatedAt hides updated_at")
            << QByteArray(R"("updatedAt": null, "updated_at": "2024-05-31 15:00")") << "";
        QTest::newRow("updated_at integer")
            << QByteArray(R"("updated_at": 1717000000)") << "更新: 1717000000";
        QTest::newRow("absent") << QByteArray(R"("x": 1)") << "";
        QTest::newRow("false") << QByteArray(R"("updatedAt": false)") << "";
        QTest::newRow("zero") << QByteArray(R"("updatedAt": 0)") << "";
        QTest::newRow("empty array") << QByteArray(R"("updatedAt": [])") << "";
        QTest::newRow("empty object") << QByteArray(R"("updatedAt": {})") << "";
        QTest::newRow("text kept as it is")
            << QByteArray(R"("updatedAt": "  15:00 ")") << "更新:   15:00 ";
        QTest::newRow("fraction") << QByteArray(R"("updatedAt": 1717000000.25)")
                                  << "更新: 1717000000.25";
        QTest::newRow("true") << QByteArray(R"("updatedAt": true)") << "更新: true";
        // An array is written as compact JSON, without a blank after the comma.
        QTest::newRow("array") << QByteArray(R"("updatedAt": ["15:00", 1])")
                               << "更新: [\"15:00\",1]";
    }
    void updateTime()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, updated);
        // A reading needs a price, so one is put in front of the members under test; without it
        // ok() would be false.
        const QuoteResult result = readQuote(parsed("{\"price\": 1, " + members + "}"));
        QVERIFY(result.ok());
        QCOMPARE(quoteDisplay(*result.reading).updated, updated);
    }

    void overflowingDerivationIsAbsent()
    {
        // 1e308 - (-1e308) is 2e308, beyond the double range. The infinite change is dropped, and
        // the percent with it, instead of being shown.
        const QuoteResult result = readQuote(parsed(R"({"price": 1e308, "prev": -1e308})"));
        QVERIFY(result.ok());
        QVERIFY(!result.reading->change);
        QVERIFY(!result.reading->changePct);
        const QuoteDisplay display = quoteDisplay(*result.reading);
        QCOMPARE(display.change, QStringLiteral("前日比 --（--）"));
        QCOMPARE(int(display.direction), kGrey);
    }

    void readingKeepsAbsentApartFromZero()
    {
        const QuoteResult result = readQuote(parsed(R"({"price": 0, "prev": "x"})"));
        QVERIFY(result.ok());
        // Comparing with an optional, not a bare double, makes plain that a price of 0 is a
        // present value, while the unreadable prev is an absent one.
        QCOMPARE(result.reading->price, std::optional<double>(0.0));
        QVERIFY(!result.reading->prev);
        QVERIFY(!result.reading->change);
        QVERIFY(!result.reading->changePct);
        QVERIFY(!result.reading->updated);
    }
};

// No application object is created, as nothing here needs an event loop. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestQuote)
#include "tst_quote.moc"
