// Numbers from replies: `readNumber` on any text, and the display formats on any
// double, each checked against the shape of its output and the value it
// stands for.

#include "core/json_reader.h"
#include "core/lenient_utf8.h"
#include "core/number_format.h"
#include "fuzz_check.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

using tickora::core::Json;
namespace core = tickora::core;

namespace {

const QRegularExpression& priceShape()
{
    // Grouped integer part without leading zeros; one or two decimals, the
    // last of them never a zero.
    static const QRegularExpression re(
        QStringLiteral(R"(^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})*)(\.([0-9][1-9]|[1-9]))?$)"));
    return re;
}

const QRegularExpression& pctShape()
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(0|[1-9][0-9]*)\.[0-9][0-9]%$)"));
    return re;
}

const QRegularExpression& votePctShape()
{
    // %g-style: fixed notation, or a mantissa of one leading digit and an
    // exponent of at least two digits; never a trailing zero after a point.
    static const QRegularExpression re(QStringLiteral(
        R"(^-?((0|[1-9][0-9]*)(\.[0-9]*[1-9])?|[1-9](\.[0-9]*[1-9])?e[+-][0-9]{2,3})$)"));
    return re;
}

const QRegularExpression& asciiNumeral()
{
    // The part of `readNumber`'s grammar that strtod reads the same way.
    static const QRegularExpression re(
        QStringLiteral(R"(^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *$)"));
    return re;
}

double parsed(const QString& digits)
{
    QString plain = digits;
    plain.remove(QLatin1Char(','));
    plain.remove(QLatin1Char('%'));
    const QByteArray ascii = plain.toLatin1();
    char* end = nullptr;
    const double v = std::strtod(ascii.constData(), &end);
    FUZZ_CHECK_MSG(end == ascii.constData() + ascii.size(), fuzzsupport::shown(digits));
    return v;
}

// Distance from v to the next double away from zero.
double ulp(double v)
{
    const double a = std::fabs(v);
    return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

QString describe(double v, const QString& out)
{
    return QString::number(v, 'g', 17) + QLatin1String(" -> ") + fuzzsupport::shown(out);
}

void checkFormats(double v)
{
    const QString price = core::formatPrice(v);
    const QString change = core::formatChange(v);
    const QString pct = core::formatPct(v);
    const QString vote = core::formatVotePct(v);

    if (!std::isfinite(v)) {
        FUZZ_CHECK(price == QLatin1String("--"));
        FUZZ_CHECK(change == QLatin1String("--"));
        FUZZ_CHECK(pct == QLatin1String("--"));
        FUZZ_CHECK(vote == QLatin1String("--"));
        return;
    }

    // Price: grouped, at most two decimals, the sign of the exact value
    // (negative zero has none), and the nearest two-decimal value: exact for
    // a whole number, within half a cent (plus reading error) otherwise.
    FUZZ_CHECK_MSG(priceShape().match(price).hasMatch(), describe(v, price));
    FUZZ_CHECK_MSG(price.startsWith(QLatin1Char('-')) == (v < 0), describe(v, price));
    const double priceValue = parsed(price);
    if (std::trunc(v) == v) {
        FUZZ_CHECK_MSG(priceValue == v, describe(v, price));
        FUZZ_CHECK_MSG(!price.contains(QLatin1Char('.')), describe(v, price));
    } else {
        FUZZ_CHECK_MSG(std::fabs(priceValue - v) <= 0.005 + 2 * ulp(v), describe(v, price));
    }

    // Change: the price's own digits, "+" above zero.
    FUZZ_CHECK_MSG(change == (v > 0 ? QLatin1String("+") : QLatin1String("")) + price,
                   describe(v, change));

    // Percent: exactly two decimals, "+" above zero, "-" for every value
    // with the sign bit, within half a hundredth.
    FUZZ_CHECK_MSG(pctShape().match(pct).hasMatch(), describe(v, pct));
    FUZZ_CHECK_MSG(pct.startsWith(QLatin1Char('+')) == (v > 0), describe(v, pct));
    FUZZ_CHECK_MSG(pct.startsWith(QLatin1Char('-')) == std::signbit(v), describe(v, pct));
    FUZZ_CHECK_MSG(std::fabs(parsed(pct) - v) <= 0.005 + 2 * ulp(v), describe(v, pct));

    // Vote share: six significant digits in %g form.
    FUZZ_CHECK_MSG(votePctShape().match(vote).hasMatch(), describe(v, vote));
    if (v == 0)
        FUZZ_CHECK_MSG(vote == QLatin1String("0"), describe(v, vote));
    QString mantissa = vote.section(QLatin1Char('e'), 0, 0);
    mantissa.remove(QLatin1Char('-'));
    mantissa.remove(QLatin1Char('.'));
    while (mantissa.startsWith(QLatin1Char('0')) && mantissa.size() > 1)
        mantissa.remove(0, 1);
    FUZZ_CHECK_MSG(mantissa.size() <= 6, describe(v, vote));
    const double voteValue = parsed(vote);
    FUZZ_CHECK_MSG(std::fabs(voteValue - v) <= 5.0000001e-6 * std::fabs(v) + 2 * ulp(v),
                   describe(v, vote));
    if (!vote.contains(QLatin1Char('e')) && voteValue != 0)
        FUZZ_CHECK_MSG(std::fabs(voteValue) >= 1e-4 && std::fabs(voteValue) < 1e6,
                       describe(v, vote));
    if (vote.contains(QLatin1Char('e')))
        FUZZ_CHECK_MSG(std::fabs(voteValue) < 1e-4 || std::fabs(voteValue) >= 1e6,
                       describe(v, vote));
}

bool sameNumber(std::optional<double> a, std::optional<double> b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as text, as a reply's string member would give it.
    const QString text =
        core::decodeUtf8Lenient(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::optional<double> n = core::readNumber(text);
    if (n) {
        FUZZ_CHECK(std::isfinite(*n));
        checkFormats(*n);
    }
    FUZZ_CHECK(sameNumber(core::readNumber(Json(text.toStdString())), n));
    FUZZ_CHECK(core::formatPrice(n) == core::formatPrice(Json(text.toStdString())));

    // Where the text is a plain ASCII numeral, `readNumber` agrees with strtod.
    if (asciiNumeral().match(text).hasMatch()) {
        const double expected = std::strtod(text.toLatin1().constData(), nullptr);
        if (std::isinf(expected))
            FUZZ_CHECK_MSG(!n, fuzzsupport::shown(text));
        else
            FUZZ_CHECK_MSG(n && *n == expected, fuzzsupport::shown(text));
    }

    // The first eight bytes as a double, with every bit pattern reachable.
    if (size >= sizeof(double)) {
        double v = 0;
        std::memcpy(&v, data, sizeof v);
        checkFormats(v);
        const std::optional<double> direct = core::readNumber(v);
        FUZZ_CHECK(std::isfinite(v) ? (direct && *direct == v) : !direct);
        if (!std::isnan(v)) // a reply's number is never NaN
            FUZZ_CHECK(sameNumber(core::readNumber(Json(v)), direct));
        if (std::isfinite(v)) {
            // The shortest exact spelling of a double reads back as itself.
            const std::optional<double> back = core::readNumber(QString::number(v, 'g', 17));
            FUZZ_CHECK_MSG(back && *back == v, QString::number(v, 'g', 17));
        }
    }
    return 0;
}
