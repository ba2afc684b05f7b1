#pragma once

#include "market/ir_item.h"
#include "market/news_item.h"

#include <QString>

namespace tickora::alerts {

// What a balloon says about a new feed item; its title, icon and duration
// are the notifier's.

constexpr int kIrBalloonBodyChars = 120;
constexpr int kNewsBalloonBodyChars = 140;

// "<code> <title>｜<score>点", the code part only with a code and the score
// part only when the score reads as a number; then, with a body, a line
// feed and the body's first 120 code points.
QString irBalloonText(const market::IrItem& item);

// Always two lines: the title, a line feed, then the first 140 code points
// of the body, or of the type label when the body is empty.
QString newsBalloonText(const market::NewsItem& item);

} // namespace tickora::alerts
