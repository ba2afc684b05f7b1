#pragma once

#include "watchlist/portfolio_csv.h"

namespace tickora::platform {

// The system's Shift_JIS converter, for the CSV import: on Windows code page
// 932 (Qt there has no converter of its own for it); elsewhere Qt's
// "Shift_JIS", which is ICU's and knows Windows' own characters too (①, 髙),
// or null where Qt has none.
watchlist::ShiftJisDecoder shiftJisDecoder();

} // namespace tickora::platform
