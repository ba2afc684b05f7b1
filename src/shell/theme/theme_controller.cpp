/*
 * Combines the stored choice and the desktop's last known preference into one theme through
 * themeFor, and hands it to applyTheme at construction and when either input is set anew.
 */
#include "shell/theme/theme_controller.h"

#include <QSettings>

namespace tickora::shell {

namespace {

// The look: "system" (follow the desktop), "light" or "dark".
const QString kThemeKey = QStringLiteral("view/theme");
// What the desktop preferred when last asked ("dark" or anything else).
const QString kDesktopThemeKey = QStringLiteral("view/desktop_theme");

} // namespace

ThemeController::ThemeController(QSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    m_choice = themeChoiceFromStored(m_settings.value(kThemeKey).toString());
    m_desktopPrefersDark = m_settings.value(kDesktopThemeKey).toString() == QLatin1String("dark");
    applyTheme(themeFor(m_choice, m_desktopPrefersDark));
}

void ThemeController::choose(ThemeChoice choice)
{
    m_choice = choice;
    m_settings.setValue(kThemeKey, themeChoiceText(choice));
    m_settings.sync();
    applyTheme(themeFor(choice, m_desktopPrefersDark));
    // Comes last, so slots find the new look applied and stored; picking the same choice again
    // emits too.
    emit choiceChanged(choice);
}

void ThemeController::desktopChanged(bool prefersDark)
{
    if (prefersDark == m_desktopPrefersDark)
        return;
    // Kept even under a fixed light or dark choice, so that a later choose(System) has the
    // desktop's latest answer to go by.
    m_desktopPrefersDark = prefersDark;
    m_settings.setValue(kDesktopThemeKey,
                        prefersDark ? QStringLiteral("dark") : QStringLiteral("light"));
    applyTheme(themeFor(m_choice, prefersDark));
}

} // namespace tickora::shell
