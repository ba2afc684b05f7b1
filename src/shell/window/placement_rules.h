#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <optional>

namespace tickora::shell {

// Top-left corner that keeps `window` inside `area`. The upper bound is
// applied before the lower one, so a window larger than the area ends with
// its left (top) edge on the area's first column (row) and sticks out at the
// right (bottom): the header, by which it is moved, always stays on screen.
QPoint clampToArea(const QRect& window, const QRect& area);

// Where a window of the given width goes when no position is stored: near
// the top-right corner of `area`, 18 px below its top and with its last
// column 19 px left of the area's last column. Not clamped.
QPoint defaultPosition(const QRect& area, int width);

// Top-left corner of the edge tab: flush with the right edge of `area`, at
// `preferredY` pulled inside the area's rows (the top wins when the tab is
// taller than the area).
QPoint edgeTabPosition(const QRect& area, int preferredY, QSize tab);

// Top of the edge tab whose vertical centre lines up with a window at
// `windowY` of height `windowHeight`. Halves round down.
int stashPreferredY(int windowY, int windowHeight, int tabHeight);

// A stored window coordinate read back from the settings store: an integer,
// a floating-point value with no fractional part, or a text of ASCII decimal
// digits with an optional leading sign. Anything else, or a value outside the
// range of int, gives nothing. Booleans are not numbers here.
std::optional<int> storedCoordinate(const QVariant& value);

// Index of the screen to keep a window on: the first screen whose rectangle
// contains `centre`; otherwise `windowScreenIndex` when it is a valid index;
// otherwise `primaryIndex` when valid; otherwise -1.
int chooseScreenIndex(QPoint centre, const QList<QRect>& screenRects, int windowScreenIndex,
                      int primaryIndex);

} // namespace tickora::shell
