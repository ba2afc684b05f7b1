#pragma once

#include <QString>

namespace tickora::market {

// Paths on the ORIVEX service.
inline constexpr char kQuoteApi[] = "/api/quote";
inline constexpr char kVoteApi[] = "/api/stock-vote";
inline constexpr char kImportantIrApi[] = "/api/important-ir-notices";
inline constexpr char kNewsApi[] = "/api/tickora/notices";

// Scheme and host of the service, without a trailing slash. The build sets
// it (CMake cache variable TICKORA_SERVICE_ORIGIN); a non-empty environment
// variable of the same name replaces it at run time, which is how a test or
// a staging run points the program at another server. One trailing "/" is
// dropped from either.
QString serviceOrigin();

// RFC 3986 percent-encoding of one URL component: the UTF-8 bytes of the
// text, ASCII letters, digits and "_", ".", "-", "~" kept, every other byte
// (the "/" included) written as "%" and two upper-case hex digits.
QString percentEncode(const QString& component);

// serviceOrigin() followed by `path`.
QString endpointUrl(const char* path);

// The quote of a market symbol: kQuoteApi + "?symbol=" + the encoded symbol.
QString quoteUrl(const QString& symbol);

// The vote summary of a company code: kVoteApi + "?code=" + the encoded
// code. The vote itself is posted to endpointUrl(kVoteApi).
QString voteUrl(const QString& code);

// The company's fundamentals page, opened in the browser:
// "/fundamental/html/" + the encoded code + ".html".
QString cardUrl(const QString& code);

// The service's home page, opened from the tray: serviceOrigin() + "/".
QString homeUrl();

} // namespace tickora::market
