/*
 * Fills a menu with an exclusive group of checkable actions and keeps each choice's value in the
 * action's data, where checkChoice() finds it again.
 */
#include "shell/common/choice_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tickora::shell {

QActionGroup* addChoices(QMenu& menu, const QList<MenuChoice>& choices, int current,
                         std::function<void(int value)> chosen)
{
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const MenuChoice& choice : choices) {
        QAction* action = menu.addAction(choice.text);
        action->setCheckable(true);
        action->setData(choice.value);
        action->setChecked(choice.value == current);
        group->addAction(action);
        // `triggered` follows a pick but not setChecked(), so checkChoice() can move the mark
        // without `chosen` being called.
        QObject::connect(action, &QAction::triggered, &menu,
                         [chosen, value = choice.value] { chosen(value); });
    }
    return group;
}

void checkChoice(QActionGroup& group, int value)
{
    for (QAction* action : group.actions())
        action->setChecked(action->data().toInt() == value);
}

} // namespace tickora::shell
