// Quote replies: the reading of the quote object and the label texts and
// direction built from it.

#include "core/json_reader.h"
#include "core/number_format.h"
#include "fuzz_check.h"
#include "market/quote.h"

#include <cmath>
#include <cstdint>

using tickora::core::Json;
namespace core = tickora::core;
namespace market = tickora::market;

namespace {

bool finiteOrAbsent(const std::optional<double>& v)
{
    // An absent value passes; a present NaN or infinity does not.
    return !v || std::isfinite(*v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::JsonRead read =
        core::readJson(std::string_view(reinterpret_cast<const char*>(data), size));
    // Input that is not JSON ends here, since only a parsed value can be handed to readQuote().
    if (!read.ok())
        return 0;
    const Json& v = *read.value;

    const market::QuoteResult result = market::readQuote(v);
    // The quote object is `data` when that is an object, else the reply.
    const Json& quote =
        v.is_object() && v.contains("data") && v["data"].is_object() ? v["data"] : v;
    if (!result.ok()) {
        FUZZ_CHECK_MSG(result.failure == market::kQuoteFormatError ||
                           result.failure == market::kQuoteNoPriceError,
                       result.failure);
        // The two failures must not be mixed up: the format error belongs to a quote that is no
        // object, such as the reply [1], and the missing price to one that is. A failing {"data":
        // 5} is of the second kind, because the reply itself then serves as the quote.
        FUZZ_CHECK((result.failure == market::kQuoteFormatError) == !quote.is_object());
        return 0;
    }
    FUZZ_CHECK(result.failure.isEmpty());
    FUZZ_CHECK(quote.is_object());
    const market::QuoteReading& r = *result.reading;
    FUZZ_CHECK(r.price.has_value());
    FUZZ_CHECK(finiteOrAbsent(r.price) && finiteOrAbsent(r.prev) && finiteOrAbsent(r.change) &&
               finiteOrAbsent(r.changePct));

    const market::QuoteDisplay d = market::quoteDisplay(r);
    FUZZ_CHECK(d.price == core::formatPrice(r.price));
    // A successful reading has a finite price, so the placeholder may not appear.
    FUZZ_CHECK(d.price != QLatin1String("--"));
    FUZZ_CHECK_MSG(d.change == QStringLiteral("前日比 ") + core::formatChange(r.change) +
                                   QStringLiteral("（") + core::formatPct(r.changePct) +
                                   QStringLiteral("）"),
                   d.change);
    using market::Direction;
    // An absent percentage counts as 0 and must give Flat, while -0.5 must give Fall.
    const double pct = r.changePct.value_or(0);
    FUZZ_CHECK(d.direction == (pct > 0   ? Direction::Rise
                               : pct < 0 ? Direction::Fall
                                         : Direction::Flat));
    FUZZ_CHECK(d.updated.isEmpty() || d.updated.startsWith(QStringLiteral("更新: ")));
    // This holds one way only: without an update time the text must be empty, but a reading that
    // has one may still show none.
    if (!r.updated)
        FUZZ_CHECK(d.updated.isEmpty());
    return 0;
}
