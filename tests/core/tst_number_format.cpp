/*
 * Checks how numbers from JSON, text or plain doubles are read and then shown as prices, changes,
 * percentages and vote totals. Tables pin down the edge cases, and a random run compares the
 * formatters with printf and reads shortest round-trip texts back. A value that cannot be read as
 * a finite number travels as an empty optional and shows as "--". Vote totals go their own way:
 * they keep long digit strings exact and pass other text through. The printf comparison depends on
 * the numeric locale that initTestCase sets before the other tests run.
 */
#include "core/number_format.h"
#include "json.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

using tickora::core::formatChange;
using tickora::core::formatPct;
using tickora::core::formatPrice;
using tickora::core::formatVotePct;
using tickora::core::Json;
using tickora::core::voteTotalText;
using tickora::test::parsed;

namespace {

constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN(); // table marker only

// Same double, the sign of zero included; a NaN expectation means absent.
bool sameNumber(std::optional<double> got, double expected)
{
    // NaN compares unequal even to itself, so the marker has to be caught before the comparison
    // below.
    if (std::isnan(expected))
        return !got.has_value();
    // The == operator takes 0.0 and -0.0 as equal, so the sign bit is compared separately.
    return got && *got == expected && std::signbit(*got) == std::signbit(expected);
}

QString describe(std::optional<double> v)
{
    // Seventeen significant digits tell any two doubles apart, so a failure by one last bit is
    // visible in the message.
    return v ? QString::number(*v, 'g', 17) + (std::signbit(*v) ? " (neg)" : "") : "absent";
}

// What a reader of the window may ever see: ASCII in these shapes only.
const QRegularExpression kPrice(R"(^(--|-?(0|[1-9]\d{0,2}(,\d{3})*)(\.\d?[1-9])?)$)");
// Groups of three are required, and a fraction has one or two digits and may not end in 0: ".5"
// and ".05" match, ".50" does not.
const QRegularExpression kChange(R"(^(--|[+-]?(0|[1-9]\d{0,2}(,\d{3})*)(\.\d?[1-9])?)$)");
// Percentages carry no grouping commas and keep both decimals, unlike prices.
const QRegularExpression kPct(R"(^(--|[+-]?(0|[1-9]\d*)\.\d\d%)$)");

QString printfText(const char* format, double v)
{
    // The longest text is the largest double with "%.2f": a sign, 309 digits, the point and two
    // decimals, 313 characters in all, so 512 leaves room.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromLatin1(buf);
}

} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls a slot of this name once before the others. By then the application object
    // exists, which on Unix may have set the locale from the environment, so the setting made here
    // holds.
    void initTestCase()
    {
        // The printf oracle below needs "." as its decimal point.
        std::setlocale(LC_NUMERIC, "C");
    }

    void jsonValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("num");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pct");
        // The literals are wrapped so that each has exactly its column's type, which QFETCH
        // checks.
        const auto row = [](const char* name, const char* json, double num, const char* price,
                            const char* change, const char* pct) {
            QTest::newRow(name) << QByteArray(json) << num << QString(price) << QString(change)
                                << QString(pct);
        };
        // The percentage is the number as it stands, not multiplied by 100.
        row("2850", "2850", 2850, "2,850", "+2,850", "+2850.00%");
        row("1234.5", "1234.5", 1234.5, "1,234.5", "+1,234.5", "+1234.50%");
        row("1234.567", "1234.567", 1234.567, "1,234.57", "+1,234.57", "+1234.57%");
        row("12345678.9", "12345678.9", 12345678.9, "12,345,678.9", "+12,345,678.9",
            "+12345678.90%");
        row("-1234.5", "-1234.5", -1234.5, "-1,234.5", "-1,234.5", "-1234.50%");
        row("-3", "-3", -3, "-3", "-3", "-3.00%");
        row("0", "0", 0, "0", "0", "0.00%");
        // Price and change drop the sign of negative zero, but the percentage keeps it.
        row("negative zero", "-0", -0.0, "0", "0", "-0.00%");
        row("negative zero float", "-0.0", -0.0, "0", "0", "-0.00%");
        // 0.125 is exact in binary, so it is a true tie and goes to the even digit, 0.12. In the
        // next row 0.375 goes up to 0.38 by the same rule.
        row("0.125 tie to even", "0.125", 0.125, "0.12", "+0.12", "+0.12%");
        row("0.375 tie to even", "0.375", 0.375, "0.38", "+0.38", "+0.38%");
        row("-0.125 tie to even", "-0.125", -0.125, "-0.12", "-0.12", "-0.12%");
        // The nearest double to 2.675 is about 2.67499999999999982, which is no tie and rounds
        // down. Rounding works on the stored value, not on the decimal text.
        row("2.675 just below", "2.675", 2.675, "2.67", "+2.67", "+2.67%");
        row("1.005 just below", "1.005", 1.005, "1", "+1", "+1.00%");
        row("0.005 just above", "0.005", 0.005, "0.01", "+0.01", "+0.01%");
        row("0.001", "0.001", 0.001, "0", "+0", "+0.00%");
        // The sign comes from the value before rounding, so -0.001 gives "-0" and 0.001 gives "+0"
        // as a change, while a true zero has no sign.
        row("-0.001", "-0.001", -0.001, "-0", "-0", "-0.00%");
        // Rounding carries into a new digit here, so the commas must be placed after it.
        row("999999.999", "999999.999", 999999.999, "1,000,000", "+1,000,000", "+1000000.00%");
        row("1e20", "1e20", 1e20, "100,000,000,000,000,000,000", "+100,000,000,000,000,000,000",
            "+100000000000000000000.00%");
        // 1e23 has no exact double. The digits shown are those of the nearest one, written in full
        // and not padded with zeros.
        row("1e23 exact digits", "1e23", 1e23, "99,999,999,999,999,991,611,392",
            "+99,999,999,999,999,991,611,392", "+99999999999999991611392.00%");
        // 2^53 + 1 lies halfway between the doubles ending in 992 and 994, and the tie goes to the
        // even one, 992.
        row("2^53+1 to nearest", "9007199254740993", 9007199254740992.0, "9,007,199,254,740,992",
            "+9,007,199,254,740,992", "+9007199254740992.00%");
        row("smallest subnormal", "5e-324", 5e-324, "0", "+0", "+0.00%");
        row("true", "true", 1, "1", "+1", "+1.00%");
        row("false", "false", 0, "0", "0", "0.00%");
        row("text 2850", R"(" 2850 ")", 2850, "2,850", "+2,850", "+2850.00%");
        // Grouping commas are not accepted on input, so a price such as "1,234" cannot be read
        // back as a number.
        row("text 1,234", R"("1,234")", kAbsent, "--", "--", "--");
        row("text NaN", R"("NaN")", kAbsent, "--", "--", "--");
        row("text 1e309", R"("1e309")", kAbsent, "--", "--", "--");
        row("null", "null", kAbsent, "--", "--", "--");
        row("empty array", "[]", kAbsent, "--", "--", "--");
        row("array", "[1]", kAbsent, "--", "--", "--");
        row("object", R"({"a": 1})", kAbsent, "--", "--", "--");
        row("1e309", "1e309", kAbsent, "--", "--", "--");
        row("1e400", "1e400", kAbsent, "--", "--", "--");
        row("-1e400", "-1e400", kAbsent, "--", "--", "--");
        // The temporary lives until row() returns, and row() copies its text. The value is 10^400,
        // beyond the largest double, about 1.8e308.
        row("400-digit integer", QByteArray("1" + QByteArray(400, '0')).constData(), kAbsent, "--",
            "--", "--");
    }
    void jsonValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, num);
        QFETCH(QString, price);
        QFETCH(QString, change);
        QFETCH(QString, pct);
        const Json value = parsed(json);
        const auto n = tickora::core::readNumber(value);
        QVERIFY2(sameNumber(n, num), qPrintable(describe(n)));
        QCOMPARE(formatPrice(value), price);
        QCOMPARE(formatChange(value), change);
        QCOMPARE(formatPct(value), pct);
        // The program's own doubles take the same way.
        QCOMPARE(formatPrice(n), price);
        QCOMPARE(formatChange(n), change);
        QCOMPARE(formatPct(n), pct);
        // An empty optional must not be dereferenced. With a number present, the same checks run
        // again on the plain double.
        if (n) {
            QVERIFY(sameNumber(tickora::core::readNumber(*n), num));
            QCOMPARE(formatPrice(*n), price);
            QCOMPARE(formatChange(*n), change);
            QCOMPARE(formatPct(*n), pct);
        }
        // The outputs already equal the table's texts, so this also catches a row whose expected
        // text has a wrong shape.
        QVERIFY2(kPrice.match(price).hasMatch(), qPrintable(price));
        QVERIFY2(kChange.match(change).hasMatch(), qPrintable(change));
        QVERIFY2(kPct.match(pct).hasMatch(), qPrintable(pct));
    }

    void nonFiniteDoublesAreAbsent_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    }
    void nonFiniteDoublesAreAbsent()
    {
        QFETCH(double, value);
        QVERIFY(!tickora::core::readNumber(value));
        QCOMPARE(formatPrice(value), QString("--"));
        QCOMPARE(formatChange(std::optional<double>(value)), QString("--"));
        QCOMPARE(formatPct(value), QString("--"));
        // An empty optional and one holding infinity or NaN show the same text.
        QCOMPARE(formatPct(std::optional<double>()), QString("--"));
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("num");
        const auto row = [](const char* name, const QString& text, double num) {
            QTest::newRow(name) << text << num;
        };
        // The 16 digits of 2^53 + 1 and 9,983 zeros make 9,999 digits. One more digit decides
        // between two doubles, so the reader may not ignore digits far down the text.
        const QString tenThousand = "9007199254740993." + QString(9983, '0');
        row("spaces around", " 2850 ", 2850);
        // White space around the number is dropped by its Unicode meaning, not just the ASCII
        // kinds.
        row("ideographic space around", u"\u30002850\u3000"_qs, 2850);
        row("line breaks around", "\r\n2850\n", 2850);
        row("line separator and nbsp", u"\u2028\u00a02850\u2029"_qs, 2850);
        row("-12.5", "-12.5", -12.5);
        row("+7", "+7", 7);
        row(".5", ".5", 0.5);
        row("5.", "5.", 5);
        row("1e3", "1e3", 1000);
        row("1E+3", "1E+3", 1000);
        row("25e-1", "25e-1", 2.5);
        row("leading zeros", "000123.4500", 123.45);
        row("-0", "-0", -0.0);
        row("1_000", "1_000", 1000);
        // Underscores may stand only between two digits, in the fraction and exponent too: this is
        // 10.25e01, or 102.5.
        row("underscores everywhere", "1_0.2_5e0_1", 102.5);
        row("full-width digits", u"１２３"_qs, 123);
        // Digits of other scripts count, but sign and point must be ASCII, as the full-width rows
        // further down show.
        row("full-width digits, ASCII point", u"１.５"_qs, 1.5);
        row("Arabic-Indic digits", u"\u0661\u0662\u0663"_qs, 123);
        row("Devanagari digits", u"\u0967\u0968\u0969"_qs, 123);
        // These digits lie above U+FFFF, so each takes two QChars, and reading one QChar at a time
        // would miss them.
        row("mathematical bold digits", u"\U0001D7CF\U0001D7CE"_qs, 10);
        row("1 then 9,983 zeros and a 1 breaks the tie up", tenThousand + "1", 9007199254740994.0);
        row("the exact tie goes to even", tenThousand, 9007199254740992.0);
        row("largest double", "1.7976931348623157e308", DBL_MAX);
        row("smallest subnormal", "4.9e-324", 5e-324);
        // Half the smallest subnormal is about 2.47e-324, so 2e-324 rounds to 0. Too small gives
        // zero, while too large gives absent.
        row("below half the smallest subnormal", "2e-324", 0);
        row("underflow", "1e-400", 0);
        // The sign survives underflow, so the result is -0.0.
        row("huge negative exponent", "-1e-999999999", -0.0);
        // A zero stays zero whatever its exponent, so a large exponent alone is no overflow.
        row("zero with a huge exponent", "0e999999999999", 0);
        // The exponent 315 is beyond the range, yet 1e-7 times 1e315 is 1e308, which fits. Digits
        // and exponent have to be weighed together.
        row("tiny digits, huge exponent", "0.0000001e315", 1e308);
        row("1__000", "1__000", kAbsent);
        row("_1", "_1", kAbsent);
        row("1_", "1_", kAbsent);
        row("1_.5", "1_.5", kAbsent);
        row("1._5", "1._5", kAbsent);
        row("1_e5", "1_e5", kAbsent);
        // Superscript and circled digits are not decimal digits in Unicode, so they are refused.
        row("superscript two", u"\u00b2"_qs, kAbsent);
        row("circled one", u"\u2460"_qs, kAbsent);
        row("full-width point", u"１．５"_qs, kAbsent);
        row("full-width minus", u"\uff0d5"_qs, kAbsent);
        row("zero-width space", u"\u200b5"_qs, kAbsent);
        row("inner space", "4 2", kAbsent);
        row("1,234", "1,234", kAbsent);
        row("0x10", "0x10", kAbsent);
        row("percent", "5%", kAbsent);
        row("currency", u"\u00a5100"_qs, kAbsent);
        row("empty", "", kAbsent);
        row("only white space", u" \u3000 "_qs, kAbsent);
        row(".", ".", kAbsent);
        row("-", "-", kAbsent);
        row("+", "+", kAbsent);
        row("+-1", "+-1", kAbsent);
        row("e5", "e5", kAbsent);
        row("1e", "1e", kAbsent);
        row("1e+", "1e+", kAbsent);
        row("1e5.5", "1e5.5", kAbsent);
        row("inf", "inf", kAbsent);
        row("-Infinity", "-Infinity", kAbsent);
        row("nan in spaces", " NaN ", kAbsent);
        row("1e309", "1e309", kAbsent);
        // The limit for rounding down to the largest double is about 1.79769313486231581e308, and
        // this text lies just above it.
        row("just past the largest double", "1.7976931348623159e308", kAbsent);
        row("huge exponent", "1e999999999999", kAbsent);
        row("10,000 digits", "1" + QString(9999, '0'), kAbsent);
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(double, num);
        const auto n = tickora::core::readNumber(text);
        QVERIFY2(sameNumber(n, num), qPrintable(describe(n)));
        // The same text must give the same number when it arrives as UTF-8 inside a JSON value.
        const auto fromJson = tickora::core::readNumber(Json(text.toStdString()));
        QVERIFY2(sameNumber(fromJson, num), qPrintable(describe(fromJson)));
    }

    // Many doubles of every size against the C library's exact conversions.
    void agreesWithPrintf()
    {
        // The fixed seed makes each run draw the same numbers, so a failure can be repeated.
        QRandomGenerator rng(20240611);
        for (int i = 0; i < 20000; ++i) {
            double v;
            switch (i % 4) {
            case 0: // exact ties at the second decimal
                // Odd draws give the ties, such as 3 / 8 = 0.375. Even ones give quarters, halves
                // and whole numbers.
                v = double(rng.bounded(1 << 20)) / 8.0;
                break;
            case 1: // near-ties that are not exact
                // An odd multiple of 0.005, from 0.005 to 0.995, puts a 5 at the third decimal,
                // which binary can seldom hold exactly.
                v = double(rng.bounded(100000)) + 0.005 * (2 * rng.bounded(100) + 1);
                break;
            case 2: // any magnitude
                // The upper bound is exclusive, so the power runs from -9 to 24 and the value
                // stays below 1e24.
                v = rng.generateDouble() * std::pow(10.0, rng.bounded(-9, 25));
                break;
            default: { // any bit pattern
                const quint64 bits = rng.generate64();
                std::memcpy(&v, &bits, sizeof v);
                break;
            }
            }
            // Random bit patterns include infinities and NaNs, which have no printf text to
            // compare with.
            if (!std::isfinite(v))
                continue;
            // The first three cases give no negative numbers, so half of the values are negated
            // here.
            if (rng.bounded(2))
                v = -v;

            const QString price = formatPrice(v);
            const QString change = formatChange(v);
            const QString pct = formatPct(v);
            QVERIFY2(kPrice.match(price).hasMatch(), qPrintable(price));
            QVERIFY2(kChange.match(change).hasMatch(), qPrintable(change));
            QVERIFY2(kPct.match(pct).hasMatch(), qPrintable(pct));
            // A negative price already carries its minus sign, so only positive values differ, by
            // the plus.
            QCOMPARE(change, v > 0 ? "+" + price : price);

            QCOMPARE(pct, (v > 0 ? "+" : "") + printfText("%.2f", v) + "%");
            // Whole numbers are printed without decimals. For others the zeros at the end go: 1.50
            // becomes 1.5, and 1.00 first becomes "1." and then "1".
            QString expected = printfText(std::trunc(v) == v ? "%.0f" : "%.2f", v);
            if (expected.contains('.')) {
                // This runs only when there is a point, or 100 would lose its zeros and become 1.
                while (expected.endsWith('0'))
                    expected.chop(1);
                if (expected.endsWith('.'))
                    expected.chop(1);
            }
            // remove() changes the string in place, so it works on a copy of the const price.
            QCOMPARE(QString(price).remove(','), expected);

            QCOMPARE(formatVotePct(v), printfText("%.6g", v));

            char shortest[64];
            // to_chars writes the fewest digits that still identify the double, so a reader that
            // is off by even one last bit fails here.
            const auto end = std::to_chars(shortest, shortest + sizeof shortest, v).ptr;
            const auto back =
                tickora::core::readNumber(QString::fromLatin1(shortest, end - shortest));
            QVERIFY2(sameNumber(back, v), shortest);
        }
    }

    void votePct_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("62.5") << 62.5 << "62.5";
        QTest::newRow("60") << 60.0 << "60";
        QTest::newRow("33.333333") << 33.333333 << "33.3333";
        QTest::newRow("66.666667") << 66.666667 << "66.6667";
        // Six significant digits are kept, so 99.999996 rounds to 100.000 and its zeros are
        // dropped.
        QTest::newRow("99.999996") << 99.999996 << "100";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("0.00012") << 0.00012 << "0.00012";
        // The exponent form starts below 1e-4, so 0.00012 stays plain, and again at 1e6, so 123456
        // does too.
        QTest::newRow("0.00001") << 0.00001 << "1e-05";
        QTest::newRow("1234567") << 1234567.0 << "1.23457e+06";
        QTest::newRow("123456") << 123456.0 << "123456";
        QTest::newRow("-62.5") << -62.5 << "-62.5";
        QTest::newRow("1e100") << 1e100 << "1e+100";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "--";
    }
    void votePct()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatVotePct(value), text);
    }

    void total_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // A null QByteArray leaves the member out altogether, while the text "null" makes it
        // present with a null value. Other totals are pasted in as raw JSON.
        const auto row = [](const char* name, const QByteArray& total, const QString& text) {
            QTest::newRow(name) << (total.isNull() ? QByteArray("{}")
                                                   : "{\"total\": " + total + "}")
                                << text;
        };
        row("absent", QByteArray(), "0");
        row("null", "null", "0");
        row("1234", "1234", "1,234");
        row("12.9", "12.9", "12");
        row("-12.9", "-12.9", "-12");
        // Fractions are cut toward zero, and a result of zero loses its sign.
        row("-0.5", "-0.5", "0");
        row("-0", "-0", "0");
        row("-1234", "-1234", "-1,234");
        row("int64 min", "-9223372036854775808", "-9,223,372,036,854,775,808");
        row("uint64 max", "18446744073709551615", "18,446,744,073,709,551,615");
        row("beyond 64 bits", "1e20", "100,000,000,000,000,000,000");
        // Here a number out of range counts as 0, not as "--" as in the formatters above.
        row("beyond the double range", "1e400", "0");
        row("true", "true", "1");
        row("false", "false", "0");
        row("text 1234", R"("1234")", "1,234");
        row("text with spaces and sign", R"(" -1234567 ")", "-1,234,567");
        row("text +0012", R"("+0012")", "12");
        row("text -0", R"("-0")", "0");
        // Whole numbers in text keep all their digits, which a double with its 17 or so could not
        // do.
        row("text, 30 digits", R"("123456789012345678901234567890")",
            "123,456,789,012,345,678,901,234,567,890");
        row("text with underscore", R"("1_000")", "1,000");
        row("text full-width digits", R"("１２３４")", "1,234");
        row("text with letters", R"("12 votes")", "12 votes");
        // Text that is not a whole number is shown untouched, so "12.5" keeps the fraction that
        // the number 12.9 lost above.
        row("text with a fraction", R"("12.5")", "12.5");
        row("text with grouping", R"("1,234")", "1,234");
        // Spaces alone are kept as they are, while empty text becomes "0".
        row("text of spaces", R"("  ")", "  ");
        row("text Japanese", R"("多数")", u"多数"_qs);
        row("empty text", R"("")", "0");
        row("empty array", "[]", "0");
        row("empty object", "{}", "0");
        // Arrays and objects with content are shown as compact JSON, and empty ones as "0".
        row("array", R"([1, "a"])", R"([1,"a"])");
        row("object", R"({"n": "票"})", u"{\"n\":\"票\"}"_qs);
    }
    void total()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        const Json object = parsed(reply);
        const auto it = object.find("total");
        // A missing member is passed as a null pointer. Otherwise the pointer refers into object,
        // which has to outlive the call.
        QCOMPARE(voteTotalText(it == object.end() ? nullptr : &*it), text);
    }
};

// This main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_number_format.moc"
