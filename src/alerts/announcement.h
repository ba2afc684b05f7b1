#pragma once

#include "market/ir_item.h"
#include "market/news_item.h"

#include <QString>

namespace tickora::alerts {

// What a balloon says about a new feed item; its title, icon and duration
// are the notifier's.

constexpr int kIrBalloonBodyChars = 120;
constexpr int kNewsBalloonBodyChars = 140;

// How an IR item of a company on the watchlist is told from the others:
// ★ before its title, and its balloon stays longer.
inline const QString kWatchedMark = QStringLiteral("★ ");

// "<code> <title>｜<score>点", the code part only with a code and the score
// part only when the score reads as a number; then, with a body, a line
// feed and the body's first 120 code points. With the company's `name`
// from the master the first part reads "<code> <name>｜<title>"; a
// `watched` company's title starts with ★.
QString irBalloonText(const market::IrItem& item, const QString& name = QString(),
                      bool watched = false);

// Always two lines: the title, a line feed, then the first 140 code points
// of the body, or of the type label when the body is empty.
QString newsBalloonText(const market::NewsItem& item);

} // namespace tickora::alerts
