/*
 * Offers the refresh intervals as menu entries, one of them ticked. Each action holds its seconds
 * as data, which checkRefreshChoice compares to move the tick later; setting a tick from code
 * emits no triggered signal, so the callback stays silent then.
 */
#include "shell/refresh_menu.h"

#include "market/quote_refresher.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tickora::shell {

QString refreshChoiceText(int seconds)
{
    // Tested first, since 0 also divides evenly by 60 and would read "0分"; 90 falls through to
    // "90秒".
    if (seconds <= 0)
        return QStringLiteral("オフ");
    if (seconds % 60 == 0)
        return QStringLiteral("%1分").arg(seconds / 60);
    return QStringLiteral("%1秒").arg(seconds);
}

QActionGroup* addRefreshChoices(QMenu& menu, int currentSeconds,
                                std::function<void(int seconds)> chosen)
{
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const int seconds : market::kRefreshChoices) {
        QAction* action = menu.addAction(refreshChoiceText(seconds));
        action->setCheckable(true);
        action->setData(seconds);
        action->setChecked(seconds == currentSeconds);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &menu,
                         [chosen, seconds] { chosen(seconds); });
    }
    return group;
}

void checkRefreshChoice(QActionGroup& group, int seconds)
{
    for (QAction* action : group.actions())
        action->setChecked(action->data().toInt() == seconds);
}

} // namespace tickora::shell
