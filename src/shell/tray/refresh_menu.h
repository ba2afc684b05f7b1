#pragma once

#include "shell/theme/style.h"

#include <QString>
#include <functional>

class QActionGroup;
class QMenu;

namespace tickora::shell {

// The text of a refresh choice: "オフ", "15秒", "30秒", "1分", "5分".
QString refreshChoiceText(int seconds);

// Adds one checkable entry per refresh choice to `menu`, `currentSeconds`
// checked, exactly one checked at a time; `chosen` hears each pick. The
// group belongs to the menu.
QActionGroup* addRefreshChoices(QMenu& menu, int currentSeconds,
                                std::function<void(int seconds)> chosen);
// Checks the entry of `seconds` in a group made above.
void checkRefreshChoice(QActionGroup& group, int seconds);

// The text of a theme choice: "システムに合わせる", "ライト", "ダーク".
QString themeChoiceLabel(ThemeChoice choice);

// Adds one checkable entry per theme choice to `menu`, `current` checked;
// `chosen` hears each pick. The group belongs to the menu.
QActionGroup* addThemeChoices(QMenu& menu, ThemeChoice current,
                              std::function<void(ThemeChoice choice)> chosen);
void checkThemeChoice(QActionGroup& group, ThemeChoice choice);

} // namespace tickora::shell
