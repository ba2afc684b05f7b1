#pragma once

#include <QList>
#include <QString>
#include <functional>

class QActionGroup;
class QMenu;

namespace tickora::shell {

// One entry of a choice menu: what it says and the value it stands for.
struct MenuChoice {
    QString text;
    int value = 0;
};

// Adds one checkable entry per choice to `menu`, exactly one checked at a
// time: the one of `current` at first. `chosen` hears the value of each
// pick. The group belongs to the menu.
QActionGroup* addChoices(QMenu& menu, const QList<MenuChoice>& choices, int current,
                         std::function<void(int value)> chosen);
// Checks the entry of `value` in a group made above.
void checkChoice(QActionGroup& group, int value);

} // namespace tickora::shell
