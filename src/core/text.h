#pragma once

#include <QString>
#include <string>

namespace tickora::core {

// Unicode white space as the program understands it: U+0009..U+000D,
// U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool isWhitespace(char32_t c);

// Text without any white space, and text with white space trimmed from
// both ends.
QString removeWhitespace(const QString& s);
QString trimWhitespace(const QString& s);

// Lengths and cuts count code points, never UTF-16 units.
qsizetype codePointLength(const QString& s);
QString leftCodePoints(const QString& s, qsizetype count);

// True when every surrogate in s belongs to a pair.
bool isWellFormedUtf16(const QString& s);

} // namespace tickora::core
