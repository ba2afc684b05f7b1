/*
 * Turns raw news items into a bounded list whose entries have an ID. buildNewsList passes raw
 * values through normalizeNewsItem, which fills gaps and sets the label, then gives items without
 * an ID one from newsId. That order matters, because newsId works on the normalised fields,
 * fallback title included.
 */
#include "market/news_item.h"

#include "core/app_constants.h"
#include "core/text.h"
#include "market/feed_members.h"

namespace tickora::market {

using core::Json;

QString typeLabel(const QString& lowerType)
{
    if (lowerType == QLatin1String("daily_pick"))
        return QStringLiteral("本日の一押し");
    if (lowerType == QLatin1String("admin_message"))
        return QStringLiteral("運営からのお知らせ");
    if (lowerType == QLatin1String("update"))
        return QStringLiteral("新機能・アップデート");
    return QStringLiteral("ORIVEX NEWS");
}

std::optional<NewsItem> normalizeNewsItem(const Json& raw)
{
    if (!raw.is_object())
        return std::nullopt;

    NewsItem item;
    item.id = firstText(raw, {"id", "key"});
    item.title = firstText(raw, {"title", "headline", "subject"});
    if (item.title.isEmpty())
        item.title = QStringLiteral("ORIVEX NEWS");
    item.body = firstText(raw, {"body", "summary", "description"});
    item.url = firstText(raw, {"url", "link"});
    item.priority = firstText(raw, {"priority"});
    if (item.priority.isEmpty())
        item.priority = QStringLiteral("normal");
    item.priority = item.priority.toLower();
    // Lower-cased here because typeLabel and the important_ir test in buildNewsList compare
    // exactly.
    item.type = firstText(raw, {"type"}).toLower();
    item.label = typeLabel(item.type);
    item.publishedAt = firstText(raw, {"published_at", "publishedAt", "time"});
    return item;
}

QString newsId(const NewsItem& item)
{
    // A normalised item whose raw form had none of the four still gets "|ORIVEX NEWS||", since its
    // title is the fallback by then.
    return joinedId({item.type, item.title, item.publishedAt, item.url});
}

QList<NewsItem> buildNewsList(const Json& envelope)
{
    QList<NewsItem> list;
    const Json* raws = memberOf(envelope, "items");
    if (!raws || !raws->is_array())
        return list;
    // The cut to the first kMaxNewsItems comes after dropping important-IR
    // items and before dropping items without an ID, so a list can end up
    // shorter than the cut even when more items were offered.
    for (const Json& raw : *raws) {
        // Tested before normalising, so values past the cut are not read at all.
        if (list.size() == kMaxNewsItems)
            break;
        std::optional<NewsItem> item = normalizeNewsItem(raw);
        if (!item || item->type == QLatin1String("important_ir"))
            continue;
        list.append(std::move(*item));
    }
    for (NewsItem& item : list) {
        if (item.id.isEmpty())
            item.id = newsId(item);
    }
    // The fallback title leaves little to drop: only items whose four joined texts hold nothing
    // but "|".
    list.removeIf([](const NewsItem& item) { return item.id.isEmpty(); });
    return list;
}

} // namespace tickora::market
