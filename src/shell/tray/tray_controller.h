#pragma once

#include "shell/theme/style.h"
#include "shell/tray/balloon.h"

#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace tickora::platform {
class AutostartStore;
}

namespace tickora::shell {

// The program's presence in the system tray: the icon with its tooltip and
// menu, the balloons it is given to show, and the autostart entry. What the
// user picks from the menu goes out as signals; switching autostart is
// handled here with the store it is given, and the outcome of a switch goes
// out as a signal. Without a tray on the desktop there is no icon, no menu
// and no balloon, and nothing reads the autostart store; the window's own
// menu then offers the refresh and theme choices.
class TrayController : public QObject {
    Q_OBJECT
public:
    // `trayAvailable` decides whether to build a tray at all (empty: ask
    // the system). `autostart` is where the autostart switch is kept (null:
    // none, and the switch changes only its check mark); not owned.
    TrayController(std::function<bool()> trayAvailable, platform::AutostartStore* autostart,
                   QObject* parent = nullptr);
    ~TrayController() override;

    bool hasTray() const { return m_icon != nullptr; }
    QSystemTrayIcon* icon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }
    QAction* irCentreAction() const { return m_irCentreAction; }
    QAction* newsCentreAction() const { return m_newsCentreAction; }
    QAction* autostartAction() const { return m_autostartAction; }
    // The "自動更新" submenu: one checked choice of refresh interval.
    QMenu* refreshMenu() const { return m_refreshMenu; }
    void setRefreshSeconds(int seconds);
    // The "重要IRの通知" submenu: balloons for every IR item, or only for
    // those of companies on the watchlist.
    QMenu* irScopeMenu() const { return m_irScopeMenu; }
    void setIrWatchlistOnly(bool watchlistOnly);
    // The "テーマ" submenu: follow the desktop, light or dark.
    QMenu* themeMenu() const { return m_themeMenu; }
    void setThemeChoice(ThemeChoice choice);

    // Shows a balloon through the icon; without a tray, nothing. What a
    // balloon says is the notifier's.
    void showBalloon(const tickora::shell::Balloon& balloon);
    // The tooltip says the unread counts (the badge texts' tray line), then
    // the company on show at a glance on a line of its own ("トヨタ自動車
    // 2,358 -0.69%"; empty: none). The icon is the program's mark, with the
    // unread total as a badge.
    void showUnreadCounts(int ir, int news);
    void showGlance(const QString& glance);
    // Takes the icon off the tray, as the program ends.
    void hideIcon();

    // The window's own menu where there is no tray: the same refresh and
    // theme choices as the tray's, heard through the same signals.
    void showWindowMenu(QWidget* window, QPoint globalPos);

signals:
    void openRequested();
    void irCentreRequested();
    void newsCentreRequested();
    // "ORIVEXを開く": the service's home page, in the browser.
    void homePageRequested();
    void quitRequested();
    void refreshSecondsChosen(int seconds);
    void irScopeChosen(bool watchlistOnly);
    void themeChosen(tickora::shell::ThemeChoice choice);
    void exportRequested();
    void importRequested();
    // The autostart switch was written (on or off), or could not be; the
    // check mark keeps the user's choice either way.
    void autostartSwitched(bool enabled);
    void autostartFailed(const QString& reason);

private:
    void build();
    void activated(QSystemTrayIcon::ActivationReason reason);
    void setAutostart(bool enabled);
    QString toolTip() const;

    platform::AutostartStore* m_autostart = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<QMenu> m_ownMenu;
    QMenu* m_menu = nullptr;
    QAction* m_irCentreAction = nullptr;
    QAction* m_newsCentreAction = nullptr;
    QAction* m_autostartAction = nullptr;
    QMenu* m_refreshMenu = nullptr;
    QActionGroup* m_refreshChoices = nullptr;
    QMenu* m_irScopeMenu = nullptr;
    QActionGroup* m_irScopeChoices = nullptr;
    bool m_watchlistOnly = false;
    QMenu* m_themeMenu = nullptr;
    QActionGroup* m_themeChoices = nullptr;
    ThemeChoice m_themeChoice = ThemeChoice::System;
    int m_refreshSeconds = 60;
    int m_unread = 0;
    QString m_unreadText;
    QString m_glance;
};

} // namespace tickora::shell
