#include "alerts/feed_rules.h"

#include "alerts/id_set_store.h"
#include "core/app_constants.h"

#include <algorithm>

namespace tickora::alerts {

namespace {

// Items of a list never carry an empty ID; should one slip through, it is
// neither stored nor announced. An item already read counts as seen: the
// news centre's own list may bring in items no poll has seen, and what the
// user has read is never announced.
template <typename Item>
QList<Item> unseenItems(const QList<Item>& items, const IdSet& seen, const IdSet& read)
{
    QList<Item> fresh;
    for (const Item& item : items) {
        if (!item.id.isEmpty() && !seen.contains(item.id) && !read.contains(item.id))
            fresh.append(item);
    }
    return fresh;
}

// The IDs of `items` that are read but not yet seen, added to the seen set.
template <typename Item> bool seeRead(const QList<Item>& items, IdSet& seen, const IdSet& read)
{
    bool added = false;
    for (const Item& item : items) {
        if (!item.id.isEmpty() && read.contains(item.id) && !seen.contains(item.id)) {
            seen.insert(item.id);
            added = true;
        }
    }
    return added;
}

template <typename Item> int unreadCount(const QList<Item>& items, const IdSet& read)
{
    return int(std::count_if(items.cbegin(), items.cend(), [&read](const Item& item) {
        return !item.id.isEmpty() && !read.contains(item.id);
    }));
}

template <typename Item> void insertIds(const QList<Item>& items, IdSet& ids)
{
    for (const Item& item : items) {
        if (!item.id.isEmpty())
            ids.insert(item.id);
    }
}

} // namespace

IrApplyResult applyIrItems(const QList<market::IrItem>& items, IdSetStore& store)
{
    IrApplyResult result;
    if (!store.irBaselineInitialized) {
        insertIds(items, store.seenIrIds);
        insertIds(items, store.readIrIds);
        store.irBaselineInitialized = true;
        store.saveBaselineFlag(kKeyIrBaseline);
        store.saveIdSet(kKeyIrSeen, store.seenIrIds);
        store.saveIdSet(kKeyIrRead, store.readIrIds);
        result.baselineTaken = true;
        result.seenChanged = true;
        return result;
    }
    // New means unseen before this list: two items sharing an unseen ID are
    // both announced, although the ID enters the set once.
    result.announce = unseenItems(items, store.seenIrIds, store.readIrIds);
    insertIds(result.announce, store.seenIrIds);
    if (seeRead(items, store.seenIrIds, store.readIrIds) || !result.announce.isEmpty()) {
        store.saveIdSet(kKeyIrSeen, store.seenIrIds);
        result.seenChanged = true;
    }
    return result;
}

NewsApplyResult applyNewsItems(const QList<market::NewsItem>& items, IdSetStore& store)
{
    NewsApplyResult result;
    if (!store.newsBaselineInitialized) {
        // Seen only: on a first run every listed news item stays unread until
        // the news centre has been visited.
        insertIds(items, store.seenNewsIds);
        store.newsBaselineInitialized = true;
        store.saveBaselineFlag(kKeyNewsBaseline);
        store.saveNewsIdSet(kKeyNewsSeen, store.seenNewsIds);
        result.baselineTaken = true;
        return result;
    }
    // The service lists newest first, so the oldest new news item goes first.
    result.announce = unseenItems(items, store.seenNewsIds, store.readNewsIds);
    std::reverse(result.announce.begin(), result.announce.end());
    insertIds(result.announce, store.seenNewsIds);
    if (seeRead(items, store.seenNewsIds, store.readNewsIds) || !result.announce.isEmpty())
        store.saveNewsIdSet(kKeyNewsSeen, store.seenNewsIds);
    return result;
}

int unreadIrCount(const QList<market::IrItem>& items, const IdSet& read)
{
    return unreadCount(items, read);
}

int unreadNewsCount(const QList<market::NewsItem>& items, const IdSet& read)
{
    return unreadCount(items, read);
}

BadgeTexts badgeTexts(int ir, int news)
{
    const int total = ir + news;
    BadgeTexts texts;
    const QString irText = QString::number(ir);
    const QString newsText = QString::number(news);
    if (total > 0) {
        texts.bellText = QStringLiteral("🔔") + QString::number(total);
        texts.bellTooltip = QStringLiteral("重要IR 未読 ") + irText +
                            QStringLiteral("件｜NEWS 未読 ") + newsText + QStringLiteral("件");
        texts.trayTooltip = kWindowTitle + QStringLiteral("｜重要IR ") + irText +
                            QStringLiteral("件 / NEWS ") + newsText + QStringLiteral("件");
    } else {
        texts.bellText = QStringLiteral("🔔");
        texts.bellTooltip = QStringLiteral("重要IR / ORIVEX NEWS");
        texts.trayTooltip = kWindowTitle;
    }
    texts.newsButtonText = news > 0 ? QStringLiteral("ORIVEX NEWS (") + newsText + u')'
                                    : QStringLiteral("ORIVEX NEWS");
    texts.edgeTabCount = ir > 0 ? ir : 0;
    QStringList unread;
    if (ir > 0)
        unread << QStringLiteral("重要IR 未読 ") + irText + u'件';
    if (news > 0)
        unread << QStringLiteral("NEWS 未読 ") + newsText + u'件';
    texts.bellAccessibleName = QStringLiteral("通知を開く");
    if (!unread.isEmpty())
        texts.bellAccessibleName += u'（' + unread.join(u'、') + u'）';
    return texts;
}

Centre bellChoice(int ir, int news)
{
    if (ir > 0)
        return Centre::Ir;
    return news > 0 ? Centre::News : Centre::Ir;
}

void markIrRead(const QList<market::IrItem>& items, IdSetStore& store)
{
    insertIds(items, store.readIrIds);
    store.saveIdSet(kKeyIrRead, store.readIrIds);
}

void markNewsRead(const QList<market::NewsItem>& items, IdSetStore& store)
{
    insertIds(items, store.readNewsIds);
    store.saveNewsIdSet(kKeyNewsRead, store.readNewsIds);
}

} // namespace tickora::alerts
