#pragma once

#include "alerts/id_set.h"
#include "market/ir_item.h"
#include "market/news_item.h"

#include <QList>
#include <QString>

namespace tickora::alerts {

class IdSetStore;

// What the feeds decide when a list arrives, and what the badges show.
// The window installs the list, raises the balloons these functions hand
// back and writes the badge texts; the functions themselves update and
// persist the store.

struct IrApplyResult {
    QList<market::IrItem> announce; // new items, in list order: one balloon each
    bool baselineTaken = false;
    bool seenChanged = false; // "ir/seen_ids" was written
};

// The first list ever (no baseline yet) becomes seen and read without any
// announcement, and the baseline flag is set and stored; "ir/seen_ids" and
// then "ir/read_ids" are written. Later lists announce every item whose ID
// was neither seen nor read before this call (two items sharing one unseen
// ID are both announced), add those IDs and the IDs of listed items that
// were read but not seen to the seen set, and write it once.
IrApplyResult applyIrItems(const QList<market::IrItem>& items, IdSetStore& store);

struct NewsApplyResult {
    QList<market::NewsItem> announce; // new news items in announcement order: last listed first
    bool baselineTaken = false;
};

// Like applyIrItems, except that the baseline marks news items seen but not
// read, and new news items are announced in reverse list order.
NewsApplyResult applyNewsItems(const QList<market::NewsItem>& items, IdSetStore& store);

// Unread items: those with an ID that is not in `read`. Items are counted,
// not IDs: two listed items sharing one unread ID count twice.
int unreadIrCount(const QList<market::IrItem>& items, const IdSet& read);
int unreadNewsCount(const QList<market::NewsItem>& items, const IdSet& read);

// The texts of the four places that show the unread counts.
struct BadgeTexts {
    QString bellText; // "🔔" or "🔔<ir+news>"
    QString bellTooltip; // "重要IR / ORIVEX NEWS" or "重要IR 未読 <ir>件｜NEWS 未読 <news>件"
    QString newsButtonText; // "ORIVEX NEWS" or "ORIVEX NEWS (<news>)"
    QString trayTooltip;  // kWindowTitle, or kWindowTitle + "｜重要IR <ir>件 / NEWS <news>件"
    int edgeTabCount = 0; // the IR count only
    // What a screen reader says for the bell: "通知を開く", with the unread
    // counts in brackets when there are any.
    QString bellAccessibleName;
};
BadgeTexts badgeTexts(int ir, int news);

// The centre the bell opens: IR when IR is unread or nothing is, else news.
enum class Centre { Ir, News };
Centre bellChoice(int ir, int news);

// Marks every listed item read and writes the read set, also when nothing
// was added.
void markIrRead(const QList<market::IrItem>& items, IdSetStore& store);
void markNewsRead(const QList<market::NewsItem>& items, IdSetStore& store);

} // namespace tickora::alerts
