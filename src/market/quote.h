#pragma once

#include "company/company.h"
#include "core/json_reader.h"
#include "core/number_format.h"

#include <QString>
#include <optional>

namespace tickora::market {

using core::Json;

inline const QString kQuoteLoadingText = QStringLiteral("株価を取得中…");
inline const QString kQuoteDoneText = QStringLiteral("ORIVEXから株価を取得しました。");
inline const QString kQuoteFailedPrefix = QStringLiteral("株価を取得できませんでした: ");
inline const QString kQuoteFormatError = QStringLiteral("株価データ形式が不正です。");
inline const QString kQuoteNoPriceError = QStringLiteral("株価データを取得できませんでした。");

// What the quote labels show while a request is pending.
inline const QString kPricePendingText = core::kNoValue;
inline const QString kChangePendingText = QStringLiteral("前日比 ") + core::kNoValue;

// The values of one quote reply. A number the reply does not give in usable
// form is absent, never zero.
struct QuoteReading {
    std::optional<double> price;
    // The price when the reply gives it as a JSON number above zero: a real
    // trade. Services send 0 (or nothing usable) before the first trade;
    // only this is checked against price alerts.
    std::optional<double> tradePrice;
    std::optional<double> prev;
    std::optional<double> change;
    std::optional<double> changePct;
    std::optional<Json> updated; // raw, as the reply has it; absent when missing
};

// A reading, or the text of the reason there is none.
struct QuoteResult {
    std::optional<QuoteReading> reading;
    QString failure;

    bool ok() const { return reading.has_value(); }
};

// Reads the JSON value of a quote reply. The quote object is the `data`
// member when that is an object, else the value itself; it must be an
// object. Each field comes from the first of its names that is present,
// whatever that member holds:
//   price      price, currentPrice, regularMarketPrice
//   prev       prev, previousClose, regularMarketPreviousClose
//   change     change, regularMarketChange
//   changePct changePct, pct, regularMarketChangePercent
//   updated    updatedAt, updated_at (taken unchanged)
// A missing change is price - prev when both are there; a missing percent
// is change / prev * 100 when change is there and prev is non-zero. A
// derived value that overflows to an infinity counts as absent. Without a
// price the reply fails.
QuoteResult readQuote(const Json& value);

// Which way the price moved against the previous close; flat also when the
// percent is unknown.
enum class Direction { Rise, Fall, Flat };

// The label texts and the direction of a reading.
struct QuoteDisplay {
    QString price;  // formatPrice
    QString change; // "前日比 " + formatChange + "（" + formatPct + "）"
    QString pct;    // formatPct
    Direction direction = Direction::Flat; // how the change is coloured
    QString updated;                       // "更新: " + the time as text, or empty
};

// The direction goes by changePct alone: rise above zero, fall below, flat
// at zero or without a percent. The update time shows when it has a value (see
// core::hasValue), written by core::jsonText.
QuoteDisplay quoteDisplay(const QuoteReading& reading);

// The company on show at a glance, for the tray's and the edge tab's
// tooltips: "トヨタ自動車 2,358 -0.69%", or the name alone without a quote.
QString glanceText(const QString& name, const QuoteDisplay* shown);

} // namespace tickora::market
