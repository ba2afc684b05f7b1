#pragma once

#include <QIcon>

namespace tickora::shell {

// The "OV" mark at each size drawn for it, from the PNGs compiled into the
// program. Only the file names are noted: a picture is read when something
// first asks for that size.
QIcon appIcon();

// The mark with the number of unread items drawn as a small red badge in
// its lower right corner (99+ above 99); 0 or less: the plain mark. For
// the tray, where nothing else tells the unread count at a glance.
QIcon appIconWithBadge(int count);

} // namespace tickora::shell
