// The IR reply read streamed, item by item, against the reading through the
// whole value (readJson, the envelope check, irItemsFromEnvelope): the same
// failure texts and the same items, field by field, in both modes.

#include "core/json_reader.h"
#include "fuzz_check.h"
#include "market/ir_item.h"
#include "market/ir_reply.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

using tickora::core::Json;
namespace market = tickora::market;

namespace {

// Two raw scores are the same when they have the same type and the same
// value, a float down to its bits (so -0 and the infinities count).
bool sameScore(const std::optional<Json>& a, const std::optional<Json>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->type() != b->type())
        return false;
    if (a->is_number_float()) {
        const double x = a->get<double>();
        const double y = b->get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return *a == *b;
}

QString shownItem(const market::IrItem& item)
{
    return QStringList{item.id,       item.title,
                       item.body,     item.url,
                       item.priority, item.publishedAt,
                       item.code,     item.score ? QString::fromStdString(item.score->dump()) : "-"}
        .join(QLatin1String(" | "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool fallback : {false, true}) {
        const market::IrReplyRead expected = market::readIrReplyWhole(bytes, fallback);
        const market::IrReplyRead streamed = market::readIrReply(bytes, fallback);
        FUZZ_CHECK_MSG(streamed.error == expected.error,
                       streamed.error + QLatin1String(" / ") + expected.error);
        FUZZ_CHECK(streamed.items.size() == expected.items.size());
        for (qsizetype i = 0; i < streamed.items.size(); ++i) {
            const market::IrItem& a = streamed.items[i];
            const market::IrItem& b = expected.items[i];
            FUZZ_CHECK_MSG(a.id == b.id && a.title == b.title && a.body == b.body &&
                               a.url == b.url && a.priority == b.priority &&
                               a.publishedAt == b.publishedAt && a.code == b.code &&
                               sameScore(a.score, b.score),
                           shownItem(a) + QLatin1String("\n  ") + shownItem(b));
        }
    }
    return 0;
}
