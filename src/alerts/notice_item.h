#pragma once

#include "core/json_reader.h"

#include <QList>
#include <QString>
#include <optional>

namespace tickora::alerts {

// One of the service's own notices, normalised from a raw item.
struct NoticeItem {
    QString id;          // from id or key; derived by buildNewsList when missing
    QString title;       // "ORIVEX NEWS" when the item has none
    QString body;        // may be empty
    QString url;         // may be empty
    QString priority;    // lower case; "normal" when not given
    QString type;        // lower case; may be empty
    QString label;       // typeLabel(type)
    QString publishedAt; // as received
};

// The label shown for a lower-cased notice type: "本日の一押し",
// "運営からのお知らせ", "新機能・アップデート", else "ORIVEX NEWS".
QString typeLabel(const QString& lowerType);

// The normalised notice, or nothing when `raw` is no JSON object.
std::optional<NoticeItem> normalizeNoticeItem(const core::Json& raw);

// The derived ID of a notice: its normalised type, title, publishedAt and
// url joined with "|" (e.g. "update|X||L"), or the empty text when nothing
// but separators would be left.
QString noticeId(const NoticeItem& item);

// The news list of an accepted feed envelope, for the poll and the news
// centre alike: normalise every item in order, drop important-IR items
// (any letter case), keep the first kMaxNewsItems, derive missing IDs and
// then drop the items still without one.
QList<NoticeItem> buildNewsList(const core::Json& envelope);

// The tray balloon announcing a new notice (an information balloon).
inline const QString kNoticeBalloonTitle = QStringLiteral("🔔 ORIVEX NEWS");
constexpr int kNoticeBalloonMs = 6000;
constexpr int kNoticeBalloonBodyChars = 140;

// Always two lines: the title, a line feed, then the first 140 code points
// of the body, or of the type label when the body is empty.
QString noticeBalloonText(const NoticeItem& item);

} // namespace tickora::alerts
