#pragma once

#include "core/json_reader.h"

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tickora::core {

// A value "has a value" unless it is null, false, a number equal to zero
// (negative zero included), the empty text, an empty array or an empty
// object. Fallback chains of member names take the first member that has one.
bool hasValue(const Json& value);

// The text the program shows for a JSON value that is meant as text:
// - a string: itself;
// - a whole number (read as an integer): its decimal digits;
// - any other number: the shortest decimal that reads back as the same
//   double, laid out as JavaScript's String(number) lays it out: plain digits
//   while the decimal exponent is from -6 to 20 ("0.1", "1717000000.5",
//   "0.000001"), otherwise "1.5e+21" / "1e-7"; negative zero shows as "0",
//   and a number the reader took as an infinity as "Infinity" / "-Infinity";
// - true, false, null: "true", "false", "null";
// - an array or object: its compact JSON text, in the form of
//   JavaScript's JSON.stringify: members in name order (the order in which
//   the reader keeps them), no white space, non-ASCII characters as themselves, numbers as above
//   with the infinities written as null.
QString jsonText(const Json& value);

// A JSON string literal for UTF-8 text, quotes included. Only the quotation
// mark, the reverse solidus and the control characters U+0000..U+001F are
// escaped (\b \f \n \r \t, the rest as \u00xx); every other character stands
// as itself (RFC 8259).
std::string jsonStringLiteral(std::string_view utf8);

// The member `name` of `value`, or nullptr when `value` is no object or has
// no such member. A present member may hold null.
const Json* member(const Json& value, std::string_view name);

// The first of `names` that is present in `value`, whatever it holds.
const Json* firstPresent(const Json& value, std::initializer_list<std::string_view> names);

// The first of `names` whose member has a value (see hasValue).
const Json* firstWithValue(const Json& value, std::initializer_list<std::string_view> names);

} // namespace tickora::core
