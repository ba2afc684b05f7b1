#pragma once

#include <QString>

class QAction;
class QMenu;

namespace tickora::test {

// The entry of `menu` or of one of its submenus (at any depth) that says
// `text`, the menu's own first; null when none does. Tests name entries by
// what the user reads, so that a new entry does not move the ones they pick.
QAction* menuEntry(const QMenu* menu, const QString& text);

} // namespace tickora::test
