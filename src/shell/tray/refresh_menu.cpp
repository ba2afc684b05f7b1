#include "shell/tray/refresh_menu.h"

#include "market/quote_refresher.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tickora::shell {

QString refreshChoiceText(int seconds)
{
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

QString themeChoiceLabel(ThemeChoice choice)
{
    switch (choice) {
    case ThemeChoice::Light:
        return QStringLiteral("ライト");
    case ThemeChoice::Dark:
        return QStringLiteral("ダーク");
    case ThemeChoice::System:
        break;
    }
    return QStringLiteral("システムに合わせる");
}

QActionGroup* addThemeChoices(QMenu& menu, ThemeChoice current,
                              std::function<void(ThemeChoice choice)> chosen)
{
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const ThemeChoice choice : {ThemeChoice::System, ThemeChoice::Light, ThemeChoice::Dark}) {
        QAction* action = menu.addAction(themeChoiceLabel(choice));
        action->setCheckable(true);
        action->setData(int(choice));
        action->setChecked(choice == current);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &menu, [chosen, choice] { chosen(choice); });
    }
    return group;
}

void checkThemeChoice(QActionGroup& group, ThemeChoice choice)
{
    for (QAction* action : group.actions())
        action->setChecked(action->data().toInt() == int(choice));
}

} // namespace tickora::shell
