/*
 * Builds the tray icon and its menu once, from the constructor and only when a tray is there; a
 * null m_icon is how the other methods know there is none. Menu picks leave as signals, while the
 * setters store a value and then move the check mark if the menu exists. Autostart differs:
 * setAutostart writes to the store itself and reports the outcome. The unread text and the glance
 * are kept apart and joined by toolTip(), so either can change without losing the other.
 */
#include "shell/tray/tray_controller.h"

#include "alerts/feed_rules.h"
#include "core/app_constants.h"
#include "platform/autostart_store.h"
#include "shell/common/choice_menu.h"
#include "shell/tray/app_icon.h"
#include "shell/tray/autostart_texts.h"
#include "shell/tray/refresh_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tickora::shell {

// The unread text starts as the window title, so the tooltip says something before the first
// counts arrive.
TrayController::TrayController(std::function<bool()> trayAvailable,
                               platform::AutostartStore* autostart, QObject* parent)
    : QObject(parent), m_autostart(autostart), m_unreadText(kWindowTitle)
{
    // Asked once, here: nothing else calls build(), so a tray that appears later is not picked up.
    const bool available =
        trayAvailable ? trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (available)
        build();
}

// Defined here because deleting the menu through its unique_ptr needs the full QMenu type, which
// the header only declares.
TrayController::~TrayController() = default;

void TrayController::build()
{
    m_icon = new QSystemTrayIcon(appIconWithBadge(m_unread), this);
    m_icon->setToolTip(toolTip());

    // The menu has no parent and setContextMenu does not take ownership, so the unique_ptr owns
    // it; m_menu is the plain pointer given out by menu().
    m_ownMenu = std::make_unique<QMenu>();
    m_menu = m_ownMenu.get();
    auto* open = m_menu->addAction(QStringLiteral("Tickoraを開く"));
    connect(open, &QAction::triggered, this, &TrayController::openRequested);
    m_irCentreAction = m_menu->addAction(QStringLiteral("重要IR"));
    connect(m_irCentreAction, &QAction::triggered, this, &TrayController::irCentreRequested);
    m_newsCentreAction = m_menu->addAction(QStringLiteral("ORIVEX NEWS"));
    connect(m_newsCentreAction, &QAction::triggered, this, &TrayController::newsCentreRequested);
    auto* home = m_menu->addAction(QStringLiteral("ORIVEXを開く"));
    connect(home, &QAction::triggered, this, &TrayController::homePageRequested);
    m_refreshMenu = m_menu->addMenu(QStringLiteral("自動更新"));
    // As this runs from the constructor, the first check marks of the three submenus come from the
    // member defaults: 60 seconds, every IR item, the system's theme.
    m_refreshChoices = addRefreshChoices(*m_refreshMenu, m_refreshSeconds, [this](int seconds) {
        emit refreshSecondsChosen(seconds);
    });
    m_irScopeMenu = m_menu->addMenu(QStringLiteral("重要IRの通知"));
    m_irScopeChoices =
        addIrScopeChoices(*m_irScopeMenu, m_watchlistOnly,
                          [this](bool watchlistOnly) { emit irScopeChosen(watchlistOnly); });
    m_themeMenu = m_menu->addMenu(QStringLiteral("テーマ"));
    m_themeChoices = addThemeChoices(*m_themeMenu, m_themeChoice,
                                     [this](ThemeChoice choice) { emit themeChosen(choice); });
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("CSVに書き出す…")), &QAction::triggered, this,
            &TrayController::exportRequested);
    connect(m_menu->addAction(QStringLiteral("CSVから読み込む…")), &QAction::triggered, this,
            &TrayController::importRequested);
    m_menu->addSeparator();
    m_autostartAction = m_menu->addAction(autostartTexts(platform::systemAutostartKind()).entry);
    m_autostartAction->setCheckable(true);
    // The initial state is set before the handler is connected, so reading
    // it never writes anything.
    m_autostartAction->setChecked(m_autostart && m_autostart->isEnabled());
    // Unlike triggered, toggled also fires when code changes the check mark, so a later setChecked
    // that changes the state would write to the store too.
    connect(m_autostartAction, &QAction::toggled, this, &TrayController::setAutostart);
    m_menu->addSeparator();
    auto* quit = m_menu->addAction(QStringLiteral("Tickoraを終了"));
    connect(quit, &QAction::triggered, this, &TrayController::quitRequested);

    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayController::activated);
    m_icon->show();
}

void TrayController::setRefreshSeconds(int seconds)
{
    m_refreshSeconds = seconds;
    // The group is null without a tray; the stored value still matters then, as showWindowMenu
    // checks its entry from it.
    if (m_refreshChoices)
        checkChoice(*m_refreshChoices, seconds);
}

void TrayController::setIrWatchlistOnly(bool watchlistOnly)
{
    m_watchlistOnly = watchlistOnly;
    if (m_irScopeChoices)
        checkChoice(*m_irScopeChoices, int(watchlistOnly));
}

void TrayController::setThemeChoice(ThemeChoice choice)
{
    m_themeChoice = choice;
    if (m_themeChoices)
        checkChoice(*m_themeChoices, int(choice));
}

void TrayController::activated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as the context menu request or a middle click, do not open the window.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        emit openRequested();
}

void TrayController::showBalloon(const Balloon& balloon)
{
    if (!m_icon)
        return;
    m_icon->showMessage(balloon.title, balloon.text, balloon.icon, balloon.durationMs);
}

void TrayController::showUnreadCounts(int ir, int news)
{
    m_unreadText = alerts::badgeTexts(ir, news).trayTooltip;
    if (m_icon)
        m_icon->setToolTip(toolTip());
    // The counts can change while their sum does not, as from 2 and 3 to 3 and 2: the tooltip is
    // already renewed above, and the badge of 5 can stay. Returning before the tooltip step would
    // leave old counts in it.
    if (ir + news == m_unread)
        return;
    m_unread = ir + news;
    if (m_icon)
        m_icon->setIcon(appIconWithBadge(m_unread));
}

void TrayController::showGlance(const QString& glance)
{
    m_glance = glance;
    if (m_icon)
        m_icon->setToolTip(toolTip());
}

QString TrayController::toolTip() const
{
    return m_glance.isEmpty() ? m_unreadText : m_unreadText + u'\n' + m_glance;
}

void TrayController::showWindowMenu(QWidget* window, QPoint globalPos)
{
    // Built anew for each call, so it shows the current values without any groups being kept.
    // exec() blocks until the menu closes, so the menu on the stack outlives the pick.
    QMenu menu(window);
    QMenu* refresh = menu.addMenu(QStringLiteral("自動更新"));
    addRefreshChoices(*refresh, m_refreshSeconds,
                      [this](int seconds) { emit refreshSecondsChosen(seconds); });
    QMenu* theme = menu.addMenu(QStringLiteral("テーマ"));
    addThemeChoices(*theme, m_themeChoice,
                    [this](ThemeChoice choice) { emit themeChosen(choice); });
    menu.exec(globalPos);
}

void TrayController::hideIcon()
{
    // The icon is hidden, not deleted, so hasTray() still answers true afterwards.
    if (m_icon)
        m_icon->hide();
}

// Runs from the entry's toggled signal, when the check mark has already changed; `enabled` is the
// new state.
void TrayController::setAutostart(bool enabled)
{
    if (!m_autostart)
        return; // no autostart on this system: only the check mark changes
    QString error;
    if (m_autostart->setEnabled(enabled, platform::ownStartupCommand(), &error))
        emit autostartSwitched(enabled);
    else
        emit autostartFailed(error); // the check mark keeps the state the user chose
}

} // namespace tickora::shell
