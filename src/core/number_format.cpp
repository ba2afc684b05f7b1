#include "core/number_format.h"

#include "core/text.h"

#include <QChar>
#include <QList>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace tickora::core {

namespace {

// Value 0..9 of a decimal digit of any script (general category Nd), or -1.
// Other characters with a digit value, such as superscripts or circled
// numbers, are not decimal digits and do not count.
int decimalDigit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c < 0x80 || QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    return QChar::digitValue(c);
}

// Code points of a text with the program's white space cut from both ends.
// A lone surrogate becomes U+FFFD, which is neither a digit nor a sign, so
// such a text still reads as no number.
struct Trimmed {
    QList<uint> cps;
    qsizetype begin = 0;
    qsizetype end = 0;

    explicit Trimmed(const QString& text) : cps(text.toUcs4()), end(cps.size())
    {
        while (begin < end && isWhitespace(cps[begin]))
            ++begin;
        while (end > begin && isWhitespace(cps[end - 1]))
            --end;
    }
};

// Reads a run of digits starting at `i`, in which a single "_" may stand
// between two digits, appending them as ASCII to `out`. Returns how many
// digits it read; `i` ends on the first character that is not part of the
// run (an "_" that does not sit between two digits is left there).
qsizetype readDigits(const Trimmed& t, qsizetype& i, std::string& out)
{
    qsizetype count = 0;
    while (i < t.end) {
        const int d = decimalDigit(t.cps[i]);
        if (d >= 0) {
            out.push_back(char('0' + d));
            ++count;
            ++i;
        } else if (t.cps[i] == U'_' && count > 0 && i + 1 < t.end &&
                   decimalDigit(t.cps[i + 1]) >= 0) {
            ++i;
        } else {
            break;
        }
    }
    return count;
}

// Reads an optional "+" or "-" at `i`; true when it was "-".
bool readSign(const Trimmed& t, qsizetype& i)
{
    if (i < t.end && (t.cps[i] == U'+' || t.cps[i] == U'-'))
        return t.cps[i++] == U'-';
    return false;
}

double signedZero(bool negative)
{
    return negative ? -0.0 : 0.0;
}

// `significand` holds ASCII digits d1 d2 ... read as 0.d1d2... and the value
// is that times ten to the power `exponent`. Rounds it once to the nearest
// double; nothing when it lies beyond the double range.
std::optional<double> toDouble(bool negative, std::string_view significand, int64_t exponent)
{
    const size_t first = significand.find_first_not_of('0');
    if (first == std::string_view::npos)
        return signedZero(negative);
    const size_t last = significand.find_last_not_of('0');
    exponent -= int64_t(first);
    // 0.1e310 is already past the largest double and 1e-330 rounds to zero,
    // so far-out exponents never reach the converter.
    if (exponent > 310)
        return std::nullopt;
    if (exponent < -330)
        return signedZero(negative);

    std::string canonical = "0.";
    canonical.append(significand.substr(first, last - first + 1));
    canonical.push_back('e');
    canonical.append(std::to_string(exponent));

    // std::from_chars rounds correctly and ignores the C locale.
    double value = 0;
    const auto [ptr, ec] =
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec == std::errc::result_out_of_range)
        return exponent > 0 ? std::nullopt : std::optional<double>(signedZero(negative));
    if (ec != std::errc() || ptr != canonical.data() + canonical.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Whole-number text: white space around, one optional sign, digits (any
// script, single "_" between digits). Gives the ASCII digits without
// leading zeros and whether it was negative.
bool readWholeNumber(const QString& text, std::string& digits, bool& negative)
{
    const Trimmed t(text);
    qsizetype i = t.begin;
    negative = readSign(t, i);
    if (readDigits(t, i, digits) == 0 || i != t.end)
        return false;
    const size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() - 1 : first);
    return true;
}

// Room for the longest fixed form: 309 integer digits, a sign, a point and
// two decimals.
constexpr int kFixedBuffer = 400;

// The exact decimal form of a finite double with `decimals` places, rounded
// from its binary value with ties to even. Negative values and negative zero
// start with "-".
std::string fixed(double value, int decimals)
{
    char buf[kFixedBuffer];
    const auto result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

// "-1234567.5" -> "-1,234,567.5": "," between groups of three digits of the
// integer part, counted from the right.
QString grouped(std::string_view number)
{
    std::string out;
    size_t i = 0;
    if (!number.empty() && number[0] == '-') {
        out.push_back('-');
        i = 1;
    }
    size_t intEnd = number.find('.', i);
    if (intEnd == std::string_view::npos)
        intEnd = number.size();
    for (size_t k = i; k < intEnd; ++k) {
        if (k > i && (intEnd - k) % 3 == 0)
            out.push_back(',');
        out.push_back(number[k]);
    }
    out.append(number.substr(intEnd));
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::optional<double> finite(std::optional<double> value)
{
    return value ? readNumber(*value) : std::nullopt;
}

} // namespace

std::optional<double> readNumber(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return readNumber(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::string:
        return readNumber(toQString(value.get_ref<const std::string&>()));
    default:
        return std::nullopt;
    }
}

std::optional<double> readNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> readNumber(const QString& text)
{
    // The words inf, infinity and nan spell non-finite values, which read
    // as nothing just as any other text that is no numeral does.
    const Trimmed t(text);
    qsizetype i = t.begin;
    const bool negative = readSign(t, i);

    std::string significand;
    const qsizetype intDigits = readDigits(t, i, significand);
    qsizetype fracDigits = 0;
    if (i < t.end && t.cps[i] == U'.') {
        ++i;
        fracDigits = readDigits(t, i, significand);
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;

    int64_t exponent = 0;
    if (i < t.end && (t.cps[i] == U'e' || t.cps[i] == U'E')) {
        ++i;
        const bool negativeExponent = readSign(t, i);
        std::string digits;
        if (readDigits(t, i, digits) == 0)
            return std::nullopt;
        // Saturates long before int64 could overflow; anything this far out
        // is beyond the double range either way.
        constexpr int64_t kExponentCap = int64_t(1) << 40;
        for (const char d : digits) {
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (d - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != t.end)
        return std::nullopt;

    return toDouble(negative, significand, exponent + intDigits);
}

QString formatPrice(std::optional<double> value)
{
    const auto n = finite(value);
    if (!n)
        return kNoValue;
    if (std::trunc(*n) == *n) // negative zero shows as 0
        return grouped(fixed(*n == 0 ? 0.0 : *n, 0));
    std::string text = fixed(*n, 2);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return grouped(text);
}

QString formatPrice(const Json& value)
{
    return formatPrice(readNumber(value));
}
QString formatPrice(double value)
{
    return formatPrice(readNumber(value));
}

QString formatChange(std::optional<double> value)
{
    const auto n = finite(value);
    if (!n)
        return kNoValue;
    const QString price = formatPrice(n);
    return *n > 0 ? QLatin1Char('+') + price : price;
}

QString formatChange(const Json& value)
{
    return formatChange(readNumber(value));
}
QString formatChange(double value)
{
    return formatChange(readNumber(value));
}

QString formatPct(std::optional<double> value)
{
    const auto n = finite(value);
    if (!n)
        return kNoValue;
    // The sign follows the exact value: 0.001 is "+0.00%", and -0.001 and
    // negative zero keep their "-" from the fixed form.
    std::string text = *n > 0 ? "+" : "";
    text += fixed(*n, 2);
    text.push_back('%');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString formatPct(const Json& value)
{
    return formatPct(readNumber(value));
}
QString formatPct(double value)
{
    return formatPct(readNumber(value));
}

QString formatVotePct(double value)
{
    if (!std::isfinite(value))
        return kNoValue;
    if (value == 0)
        value = 0.0; // a share of negative zero is no negative share
    // General notation with six significant digits, as printf's %g but
    // exact and independent of the C locale.
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return QString::fromLatin1(buf, qsizetype(result.ptr - buf));
}

QString voteTotalText(const Json* total)
{
    if (total == nullptr)
        return QStringLiteral("0");
    switch (total->type()) {
    case Json::value_t::boolean:
        return total->get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    case Json::value_t::number_integer:
        return grouped(std::to_string(total->get<int64_t>()));
    case Json::value_t::number_unsigned:
        return grouped(std::to_string(total->get<uint64_t>()));
    case Json::value_t::number_float: {
        // The reader's infinities stand for numbers it could not hold; they
        // count as no total at all.
        const double whole = std::trunc(total->get<double>());
        if (!std::isfinite(whole))
            return QStringLiteral("0");
        return grouped(fixed(whole == 0 ? 0.0 : whole, 0));
    }
    case Json::value_t::string: {
        const QString text = toQString(total->get_ref<const std::string&>());
        if (text.isEmpty())
            return QStringLiteral("0");
        std::string digits;
        bool negative = false;
        if (!readWholeNumber(text, digits, negative))
            return text;
        if (negative && digits != "0")
            digits.insert(0, 1, '-');
        return grouped(digits);
    }
    case Json::value_t::array:
    case Json::value_t::object:
        if (total->empty())
            return QStringLiteral("0");
        return toQString(total->dump(-1, ' ', false, Json::error_handler_t::replace));
    default:
        return QStringLiteral("0");
    }
}

} // namespace tickora::core
