/*
 * Reads a quote reply into numbers and turns those into display texts. readQuote prefers given
 * values and derives a missing change or percentage from the others; quoteDisplay formats the
 * reading, and glanceText builds a short line from that. A reading without a price is refused, so
 * a successful result has one.
 */
#include "market/quote.h"

#include "core/json_text.h"
#include "core/number_format.h"

namespace tickora::market {

namespace {

std::optional<double> numberOf(const Json& quote, std::initializer_list<std::string_view> names)
{
    // Only the first present name is read: if its value gives no number, later names are not
    // tried.
    const Json* m = core::firstPresent(quote, names);
    return m ? core::readNumber(*m) : std::nullopt;
}

} // namespace

QuoteResult readQuote(const Json& value)
{
    const Json* data = core::member(value, "data");
    const Json& quote = data && data->is_object() ? *data : value;
    if (!quote.is_object())
        return {std::nullopt, kQuoteFormatError};

    QuoteReading r;
    const Json* price = core::firstPresent(quote, {"price", "currentPrice", "regularMarketPrice"});
    r.price = price ? core::readNumber(*price) : std::nullopt;
    // tradePrice needs a positive JSON number; a price of another JSON type leaves it unset.
    if (price && price->is_number() && r.price && *r.price > 0)
        r.tradePrice = r.price;
    r.prev = numberOf(quote, {"prev", "previousClose", "regularMarketPreviousClose"});
    r.change = numberOf(quote, {"change", "regularMarketChange"});
    r.changePct = numberOf(quote, {"changePct", "pct", "regularMarketChangePercent"});
    if (const Json* updated = core::firstPresent(quote, {"updatedAt", "updated_at"}))
        r.updated = *updated;

    // Must precede the percentage, which can use the derived change: price 105 and prev 100 give
    // 5, then 5 / 100 * 100 = 5 percent.
    if (!r.change && r.price && r.prev)
        r.change = core::readNumber(*r.price - *r.prev);
    if (!r.changePct && r.change && r.prev && *r.prev != 0)
        r.changePct = core::readNumber(*r.change / *r.prev * 100);

    if (!r.price)
        return {std::nullopt, kQuoteNoPriceError};
    return {std::move(r), QString()};
}

QuoteDisplay quoteDisplay(const QuoteReading& reading)
{
    QuoteDisplay d;
    d.price = core::formatPrice(reading.price);
    d.pct = core::formatPct(reading.changePct);
    d.change = QStringLiteral("前日比 ") + core::formatChange(reading.change) +
               QStringLiteral("（") + d.pct + QStringLiteral("）");
    // The percentage alone decides; without one the direction is Flat even when a change is known.
    if (reading.changePct && *reading.changePct > 0)
        d.direction = Direction::Rise;
    else if (reading.changePct && *reading.changePct < 0)
        d.direction = Direction::Fall;
    else
        d.direction = Direction::Flat;
    if (reading.updated && core::hasValue(*reading.updated))
        d.updated = QStringLiteral("更新: ") + core::jsonText(*reading.updated);
    return d;
}

QString glanceText(const QString& name, const QuoteDisplay* shown)
{
    if (!shown)
        return name;
    return name + u' ' + shown->price + u' ' + shown->pct;
}

} // namespace tickora::market
