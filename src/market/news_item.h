#pragma once

#include "core/json_reader.h"

#include <QList>
#include <QString>
#include <optional>

namespace tickora::market {

// One of the service's own news items, normalised from a raw item.
struct NewsItem {
    QString id;          // from id or key; derived by buildNewsList when missing
    QString title;       // "ORIVEX NEWS" when the item has none
    QString body;        // may be empty
    QString url;         // may be empty
    QString priority;    // lower case; "normal" when not given
    QString type;        // lower case; may be empty
    QString label;       // typeLabel(type)
    QString publishedAt; // as received
};

// The label shown for a lower-cased news item type: "本日の一押し",
// "運営からのお知らせ", "新機能・アップデート", else "ORIVEX NEWS".
QString typeLabel(const QString& lowerType);

// The normalised news item, or nothing when `raw` is no JSON object.
std::optional<NewsItem> normalizeNewsItem(const core::Json& raw);

// The derived ID of a news item: its normalised type, title, publishedAt and
// url joined with "|" (e.g. "update|X||L"), or the empty text when nothing
// but separators would be left.
QString newsId(const NewsItem& item);

// The news list of an accepted feed envelope, for the poll and the news
// centre alike: normalise every item in order, drop important-IR items
// (any letter case), keep the first kMaxNewsItems, derive missing IDs and
// then drop the items still without one.
QList<NewsItem> buildNewsList(const core::Json& envelope);

// A news reply read into its list, or the reason it was refused.
struct NewsRead {
    QList<NewsItem> items;
    QString error; // empty when the reply was accepted
    bool ok() const { return error.isEmpty(); }
};

} // namespace tickora::market
