/*
 * Turns IR and news items into card contents. Both builders take the body, time and link from
 * common(), then set the meta line, priority and title themselves.
 */
#include "alerts/centre_cards.h"

#include "alerts/announcement.h"
#include "core/number_format.h"

namespace tickora::alerts {

bool isOpenableLink(const QString& url)
{
    return url.startsWith(QLatin1String("https://")) || url.startsWith(QLatin1String("http://"));
}

namespace {

CardContent common(const QString& body, const QString& publishedAt, const QString& url,
                   const QString& linkText)
{
    CardContent card;
    card.body = body;
    card.publishedAt = publishedAt;
    // For a refused link both url and linkText keep their defaults, so a link text never appears
    // without its address.
    if (isOpenableLink(url)) {
        card.url = url;
        card.linkText = linkText;
    }
    return card;
}

} // namespace

CardContent irCard(const market::IrItem& item, const QString& name, bool watched)
{
    CardContent card = common(item.body, item.publishedAt, item.url, QStringLiteral("IRを見る →"));
    // Any priority but "high" reads as IMPORTANT here, yet the card's own priority below is High
    // in both cases.
    card.meta = item.priority == QLatin1String("high") ? QStringLiteral("🔴 HIGH")
                                                       : QStringLiteral("🟠 IMPORTANT");
    if (item.score && core::readNumber(*item.score))
        card.meta += QStringLiteral("｜") + core::formatPrice(*item.score) + QStringLiteral("点");
    card.priority = Priority::High;
    const QString title = watched ? kWatchedMark + item.title : item.title;
    // With a name this gives "7203 name｜★ title" for a watched company, and "7203｜★ title" without
    // one.
    card.title = item.code.isEmpty()
                     ? title
                     : item.code + (name.isEmpty() ? QString() : u' ' + name) + u'｜' + title;
    return card;
}

CardContent newsCard(const market::NewsItem& item)
{
    CardContent card =
        common(item.body, item.publishedAt, item.url, QStringLiteral("詳細を見る →"));
    if (item.priority == QLatin1String("high")) {
        card.meta = QStringLiteral("🔴 HIGH");
        card.priority = Priority::High;
    } else if (item.priority == QLatin1String("low")) {
        card.meta = QStringLiteral("🔵 LOW");
        card.priority = Priority::Low;
    } else {
        // An empty or unknown priority lands here too.
        card.meta = QStringLiteral("🟠 NORMAL");
        card.priority = Priority::Normal;
    }
    // Appended after the branches, because each of them assigns meta afresh.
    card.meta += QStringLiteral("｜") + item.label;
    card.title = item.title;
    return card;
}

} // namespace tickora::alerts
