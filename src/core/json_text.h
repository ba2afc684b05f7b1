#pragma once

#include "core/json_reader.h"

#include <QString>

namespace tickora::core {

// True when a reply member carries something: it is neither null, false,
// zero (an integer 0, 0.0 or -0.0), the empty text, [] nor {}. A member that
// is missing is passed as nothing at all and has no value either; callers
// look it up first.
bool hasValue(const Json& value);

// The text a reply value stands for where the program wants a text:
// - a string: itself;
// - a number typed as an integer: its decimal digits ("42", "-7");
// - any other finite number: the shortest decimal that reads back as the
//   same double (std::to_chars), so 1.5 gives "1.5", 1e20 "1e+20" and -0.0
//   "-0"; the reader's infinities (numbers beyond the double range) give
//   "inf" and "-inf";
// - true / false: "true" / "false";
// - null: the empty text;
// - an array or object: its compact JSON text, non-ASCII characters kept
//   as they are and broken UTF-8 replaced by U+FFFD.
QString jsonText(const Json& value);

} // namespace tickora::core
