#pragma once

#include <QString>

namespace tickora::company {

// NFKC, every white space character removed, then lower-cased.
QString normalize(const QString& value);

// Hiragana written as the katakana of the same sound: ぁ to ゖ become ァ to
// ヶ (small kana stay small, ゔ becomes ヴ) and the iteration marks ゝ ゞ
// become ヽ ヾ. The long-vowel mark ー, kanji, Latin letters and everything
// else stay as they are, but a voicing mark standing on its own after a
// kana is joined to it (NFC), as the katakana would be written: か゛ (a
// spacing ゛ after NFKC) is ガ. A search matches a text that holds hiragana
// as written first, then folded against folded labels: そにー finds ソニー.
// A text without hiragana is matched only as it is written.
QString foldKana(const QString& value);

// normalize, then one leading and one trailing 株式会社 dropped, then
// ホールディングス written as hd and グループ as g.
QString simplify(const QString& value);
// The same steps after normalize, on text it has made (or folded).
QString simplifyNormalized(QString normalized);

// Whether a text holds hiragana that foldKana() writes as katakana.
bool holdsHiragana(const QString& value);

// Whether an NFKC-normalised, trimmed and upper-cased query has the shape of
// a securities code: four characters, not starting with the ASCII digit 0,
// four digits or three digits and a letter (digits and letters of any
// script).
bool isDirectCode(const QString& upper);

// The code that such a query names with a market's mark, as quote services
// and brokers write Tokyo codes: 7203.T or 7203.JP (Yahoo! Finance,
// Refinitiv, Stooq), 7203 JP (Bloomberg), 東証7203, 東証 7203 or 東証:7203,
// TSE:7203 (TradingView) and TYO:7203 (Google Finance); white space may
// stand where these show a space, and after a colon. Gives the code without
// its mark when what the mark stands beside is a code (isDirectCode), else
// the empty text: 7203.T gives 7203, 0123.T and 72.T give nothing.
QString codeWithoutMarket(const QString& upper);

// Whether such a query is the start of a code still being typed: one to
// three characters, each a digit (of any script, as above).
bool isCodeStart(const QString& upper);

} // namespace tickora::company
