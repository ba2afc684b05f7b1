/*
 * Builds the choice menus on the shared addChoices, which works with int values. Each function
 * pairs its labels with ints and passes the current value in that form; theme and IR scope picks
 * are turned back into their own type before `chosen` is called.
 */
#include "shell/tray/refresh_menu.h"

#include "market/quote_refresher.h"
#include "shell/common/choice_menu.h"

namespace tickora::shell {

namespace {

QString refreshChoiceText(int seconds)
{
    // Tested first because 0 % 60 is also 0 and would otherwise read as zero minutes.
    if (seconds <= 0)
        return QStringLiteral("オフ");
    // Whole minutes read as minutes, the rest as seconds: 300 gives "5分", while 90 leaves a
    // remainder of 30 and gives "90秒".
    if (seconds % 60 == 0)
        return QStringLiteral("%1分").arg(seconds / 60);
    return QStringLiteral("%1秒").arg(seconds);
}

} // namespace

QActionGroup* addRefreshChoices(QMenu& menu, int currentSeconds,
                                std::function<void(int seconds)> chosen)
{
    QList<MenuChoice> choices;
    for (const int seconds : market::kRefreshChoices)
        choices.append({refreshChoiceText(seconds), seconds});
    return addChoices(menu, choices, currentSeconds, std::move(chosen));
}

QActionGroup* addThemeChoices(QMenu& menu, ThemeChoice current,
                              std::function<void(ThemeChoice choice)> chosen)
{
    // The lambda keeps its own copy of `chosen`, since picks arrive after this function has
    // returned.
    return addChoices(menu,
                      {{QStringLiteral("システムに合わせる"), int(ThemeChoice::System)},
                       {QStringLiteral("ライト"), int(ThemeChoice::Light)},
                       {QStringLiteral("ダーク"), int(ThemeChoice::Dark)}},
                      int(current), [chosen](int value) { chosen(ThemeChoice(value)); });
}

QActionGroup* addIrScopeChoices(QMenu& menu, bool watchlistOnly,
                                std::function<void(bool watchlistOnly)> chosen)
{
    // As an int, false is 0 and true is 1, which are the values of the two entries.
    return addChoices(
        menu, {{QStringLiteral("すべて"), 0}, {QStringLiteral("ウォッチリストの企業のみ"), 1}},
        int(watchlistOnly), [chosen](int value) { chosen(value != 0); });
}

} // namespace tickora::shell
