// The two feeds' replies: the envelope check, the IR list (primary and
// fallback), the news list and the balloon texts built from their items.

#include "alerts/announcement.h"
#include "core/json_reader.h"
#include "core/number_format.h"
#include "core/text.h"
#include "fuzz_check.h"
#include "market/ir_item.h"
#include "market/news_item.h"
#include "market/service_client.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdint>

using tickora::core::Json;
namespace alerts = tickora::alerts;
namespace core = tickora::core;
namespace market = tickora::market;

namespace {

// The first `count` code points of s, counted by hand.
QString firstCodePoints(const QString& s, qsizetype count)
{
    // Steps over UTF-16 units but counts code points: a surrogate pair moves i by two and counts
    // once, a lone surrogate moves it by one. For "a😀b" and a count of 2, i goes 0, 1, 3, so the
    // pair is never split. A text shorter than count comes back whole.
    qsizetype i = 0;
    for (qsizetype n = 0; n < count && i < s.size(); ++n)
        i +=
            (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return s.left(i);
}

// Holds for normalised elements as well as for items out of the finished lists, but only for those
// with an ID, so a caller with a raw element has to skip an empty ID first.
void checkIrItem(const market::IrItem& item)
{
    FUZZ_CHECK(!item.id.isEmpty());
    FUZZ_CHECK(!item.title.isEmpty());
    FUZZ_CHECK(item.priority == item.priority.toLower());
    FUZZ_CHECK(!item.priority.isEmpty());

    // "<code> <title>", an optional "｜<score>点", then an optional line
    // feed and the body's first 120 code points.
    const QString text = alerts::irBalloonText(item);
    const QString head =
        item.code.isEmpty() ? item.title : item.code + QLatin1Char(' ') + item.title;
    const QString cut = firstCodePoints(item.body, alerts::kIrBalloonBodyChars);
    const QString tail = item.body.isEmpty() ? QString() : QLatin1Char('\n') + cut;
    FUZZ_CHECK(core::codePointLength(cut) <= alerts::kIrBalloonBodyChars);
    // The size condition rules out an overlap of head and tail. With head "x\nab" and tail "\nab",
    // the text "x\nab" would pass both other tests, and the length taken for the score below would
    // be negative.
    FUZZ_CHECK_MSG(text.startsWith(head) && text.endsWith(tail) &&
                       text.size() >= head.size() + tail.size(),
                   text);
    const QString score = text.mid(head.size(), text.size() - head.size() - tail.size());
    // Tests that a number could be read, not its value, so a score of 0 still needs its part,
    // while a score that is present but unreadable must leave none.
    const bool hasScore = item.score && core::readNumber(*item.score);
    if (hasScore) {
        // Accepts "｜1,234.5点" but not "｜1234.5点" or a plus sign. Static, so the pattern is built
        // once for the whole run.
        static const QRegularExpression shape(
            QStringLiteral(R"(^｜-?[0-9]{1,3}(,[0-9]{3})*(\.[0-9]{1,2})?点$)"));
        FUZZ_CHECK_MSG(shape.match(score).hasMatch(), text);
    } else {
        FUZZ_CHECK_MSG(score.isEmpty(), text);
    }
}

void checkNewsItem(const market::NewsItem& item)
{
    FUZZ_CHECK(!item.id.isEmpty());
    FUZZ_CHECK(!item.title.isEmpty());
    FUZZ_CHECK(item.type == item.type.toLower());
    // Items of this type belong to the IR fallback, so the news list must have left them out.
    FUZZ_CHECK(item.type != QLatin1String("important_ir"));
    FUZZ_CHECK(item.priority == item.priority.toLower());
    FUZZ_CHECK(item.label == market::typeLabel(item.type));

    // Always two lines: the title, then the first 140 code points of the
    // body, or of the type label without a body.
    const QString text = alerts::newsBalloonText(item);
    const QString second = firstCodePoints(item.body.isEmpty() ? item.label : item.body,
                                           alerts::kNewsBalloonBodyChars);
    FUZZ_CHECK(core::codePointLength(second) <= alerts::kNewsBalloonBodyChars);
    // No part is optional here, so the whole text can be compared at once, unlike the IR text.
    FUZZ_CHECK_MSG(text == item.title + QLatin1Char('\n') + second, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::JsonRead read =
        core::readJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok())
        return 0;
    const Json& v = *read.value;

    // The envelope: an object with an `items` array and an `ok` that is not
    // the literal false.
    const auto ir = market::checkFeedEnvelope(v, market::kIrFormatError);
    const auto news = market::checkFeedEnvelope(v, market::kNewsFormatError);
    const bool accepted = v.is_object() && v.contains("items") && v["items"].is_array() &&
                          !(v.contains("ok") && v["ok"].is_boolean() && !v["ok"].get<bool>());
    // The check returns an error text or nothing, so an empty result means acceptance. An "ok" of
    // 0 or "false" as a string is still accepted, since only the boolean counts.
    FUZZ_CHECK(!ir == accepted);
    FUZZ_CHECK(!news == accepted);
    if (ir)
        FUZZ_CHECK(*ir == market::kIrFormatError);
    if (news)
        FUZZ_CHECK(*news == market::kNewsFormatError);

    // Every array element, envelope or not, normalises when it is an object.
    const Json& raws = v.is_object() && v.contains("items") ? v["items"] : v;
    // Both counts are upper bounds for the lists built further down.
    qsizetype objects = 0;
    qsizetype markedIr = 0;
    // A bare array such as [{"id": "a"}] is walked too, although its envelope is refused; an
    // object without items skips the loop.
    if (raws.is_array()) {
        for (const Json& raw : raws) {
            const auto irItem = market::normalizeIrItem(raw);
            const auto notice = market::normalizeNewsItem(raw);
            FUZZ_CHECK(irItem.has_value() == raw.is_object());
            FUZZ_CHECK(notice.has_value() == raw.is_object());
            if (!raw.is_object()) {
                FUZZ_CHECK(market::irId(raw).isEmpty());
                continue;
            }
            ++objects;
            // Compared exactly, case included, so the fallback list may not grow through other
            // spellings of the type.
            const auto type = raw.find("type");
            if (type != raw.end() && type->is_string() &&
                type->get_ref<const std::string&>() == "important_ir")
                ++markedIr;
            FUZZ_CHECK(irItem->id == market::irId(raw));
            // An object without a usable ID still normalises, but the item checks require an ID.
            if (!irItem->id.isEmpty())
                checkIrItem(*irItem);
        }
    }
    if (!accepted)
        return 0;

    const QList<market::IrItem> primary = market::irItemsFromEnvelope(v, false);
    const QList<market::IrItem> fallback = market::irItemsFromEnvelope(v, true);
    // Upper bounds rather than equalities, because elements without an ID must not reach the
    // lists.
    FUZZ_CHECK(primary.size() <= objects);
    FUZZ_CHECK(fallback.size() <= markedIr);
    for (const market::IrItem& item : primary)
        checkIrItem(item);
    for (const market::IrItem& item : fallback)
        checkIrItem(item);

    const QList<market::NewsItem> list = market::buildNewsList(v);
    // With 60 objects at most 50 items may come out, with 3 at most 3.
    FUZZ_CHECK(list.size() <= std::min<qsizetype>(50, objects));
    for (const market::NewsItem& item : list)
        checkNewsItem(item);
    return 0;
}
