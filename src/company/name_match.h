#pragma once

#include <QString>

namespace tickora::company {

// NFKC, every white space character removed, then lower-cased.
QString normalize(const QString& value);

// normalize, then one leading and one trailing 株式会社 dropped, then
// ホールディングス written as hd and グループ as g.
QString simplify(const QString& value);

// Whether an NFKC-normalised, trimmed and upper-cased query has the shape of
// a securities code: four characters, not starting with the ASCII digit 0,
// four digits or three digits and a letter (digits and letters of any
// script).
bool isDirectCode(const QString& upper);

// Whether such a query is the start of a code still being typed: one to
// three characters, each a digit (of any script, as above).
bool isCodeStart(const QString& upper);

} // namespace tickora::company
