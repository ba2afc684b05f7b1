#pragma once

#include "shell/theme/style.h"

#include <functional>

class QActionGroup;
class QMenu;

namespace tickora::shell {

// The choice menus of the tray and of the window without a tray: each adds
// one checkable entry per choice to `menu`, the current one checked and
// exactly one checked at a time, and `chosen` hears each pick. The group
// belongs to the menu; checkChoice (shell/common/choice_menu.h) moves the
// check mark, with the value as an int.

// "オフ", "15秒", "30秒", "1分", "5分".
QActionGroup* addRefreshChoices(QMenu& menu, int currentSeconds,
                                std::function<void(int seconds)> chosen);
// "システムに合わせる", "ライト", "ダーク".
QActionGroup* addThemeChoices(QMenu& menu, ThemeChoice current,
                              std::function<void(ThemeChoice choice)> chosen);
// Which IR items raise a balloon: "すべて" (0) or "ウォッチリストの企業のみ" (1).
QActionGroup* addIrScopeChoices(QMenu& menu, bool watchlistOnly,
                                std::function<void(bool watchlistOnly)> chosen);

} // namespace tickora::shell
