#pragma once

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

} // namespace tickora::shell
