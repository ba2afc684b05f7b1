#pragma once

#include "core/json_reader.h"

#include <QString>
#include <optional>

namespace tickora::core {

// What the display shows where a value is not known: a price not read
// yet, a number a reply does not give, a sum without its parts.
inline const QString kNoValue = QStringLiteral("--");

// Reading numbers out of reply values.
//
// A value that holds no finite number reads as std::nullopt, which is kept
// apart from zero everywhere: the display shows it as "--".
//
// - JSON number: its double; the reader's infinities (numbers beyond the
//   double range) read as nothing.
// - true / false: 1 / 0.
// - string: the number the text spells (see the QString overload).
// - null, array, object: nothing.
std::optional<double> readNumber(const Json& value);

// A double computed by the program: itself when finite, nothing for the
// infinities and NaN.
std::optional<double> readNumber(double value);

// Text spelling a number: white space around (the program's Unicode set),
// an optional "+" or "-", then a decimal numeral: digits, an optional "."
// with fraction digits (at least one digit in all, so "5." and ".5" count),
// and an optional exponent "e"/"E" with an optional sign and digits. A digit
// is any character of general category Nd (full-width and other scripts'
// decimal digits count as 0..9; superscripts and circled numbers do not).
// A single "_" may stand between two digits and is dropped. The value is
// rounded correctly to the nearest double; a value beyond the double range,
// and the words inf, infinity and nan in any case, read as nothing, while a
// value below the smallest subnormal reads as zero of its sign. Anything
// else (grouping commas, a full-width point, inner spaces, hex, "%", a
// currency sign) reads as nothing.
std::optional<double> readNumber(const QString& text);

// Display texts, plain ASCII. Every overload first reads its value with
// readNumber and gives "--" when that yields nothing.
//
// formatPrice: the exact integer with "," every three digits for an
// integral value (negative zero is "0"), otherwise two decimals rounded
// from the double's exact binary value with ties to even, grouped, with
// trailing zeros and a bare point removed ("1,234.5", "-0" for -0.001).
QString formatPrice(const Json& value);
QString formatPrice(double value);
QString formatPrice(std::optional<double> value);

// formatChange: formatPrice with a leading "+" when the value is above
// zero ("+0" for 0.001, "0" for zero, "-3" for -3).
QString formatChange(const Json& value);
QString formatChange(double value);
QString formatChange(std::optional<double> value);

// formatPct: "+" when the value is above zero, exactly two decimals as
// above without grouping, then "%" ("+0.00%" for 0.001, "-0.00%" for
// negative zero and for -0.001).
QString formatPct(const Json& value);
QString formatPct(double value);
QString formatPct(std::optional<double> value);

// A vote share as shown in the summary: six significant digits in general
// notation, trailing zeros dropped ("62.5", "60", "33.3333", "1e-05",
// "1.23457e+06"). Negative zero shows as "0"; a non-finite value, which
// readNumber never yields, as "--".
QString formatVotePct(double value);

// The vote total shown after "投票数 ". `total` is the reply's member, or
// nullptr when the reply has none.
// - absent, null, false, the empty text, [] and {}: "0"; true: "1".
// - a JSON number: truncated toward zero and written in full with ","
//   every three digits, also beyond 64 bits (exact digits of the double);
//   a number beyond the double range shows as "0", like an absent one.
// - a text that is a whole number (white space around, one optional sign,
//   digits with single "_" between them, any script's decimal digits):
//   that number written the same way ("007" gives "7", "-0" gives "0").
// - any other text: the text itself.
// - a non-empty array or object: its compact JSON text.
QString voteTotalText(const Json* total);

} // namespace tickora::core
