/*
 * Turns events into balloons: the announcing methods build a title, text, icon and duration and
 * pass them to show(), which hands them to the tray and then reports them with balloonShown. Two
 * checks can stop a balloon, the IR scope in announceIr and the missing tray in show(). The scope
 * is read from the settings once, in the constructor, and is kept in a member from then on.
 */
#include "shell/tray/notifier.h"

#include "alerts/announcement.h"
#include "core/app_constants.h"
#include "shell/tray/autostart_texts.h"
#include "shell/tray/tray_controller.h"
#include "watchlist/price_alerts.h"

#include <QSettings>

namespace tickora::shell {

namespace {

// Which IR items raise a balloon: "all" or "watchlist"; anything else reads
// as "all".
const QString kIrScopeKey = QStringLiteral("alerts/ir_scope");
const QString kIrScopeWatchlist = QStringLiteral("watchlist");

} // namespace

Notifier::Notifier(TrayController& tray, QSettings* settings, QObject* parent)
    : QObject(parent), m_tray(tray), m_settings(settings)
{
    // A key never written gives an empty string, which differs from the watchlist value, so the
    // scope starts as every item.
    if (m_settings)
        m_irWatchlistOnly = m_settings->value(kIrScopeKey).toString() == kIrScopeWatchlist;
}

void Notifier::setIrWatchlistOnly(bool watchlistOnly)
{
    // Set before the settings are checked, so without settings the choice still holds for as long
    // as this object lives.
    m_irWatchlistOnly = watchlistOnly;
    if (!m_settings)
        return;
    m_settings->setValue(kIrScopeKey, watchlistOnly ? kIrScopeWatchlist : QStringLiteral("all"));
    m_settings->sync();
}

void Notifier::show(const Balloon& balloon)
{
    if (!m_tray.hasTray())
        return;
    m_tray.showBalloon(balloon);
    emit balloonShown(balloon);
}

void Notifier::announceIr(const market::IrItem& item, const QString& name, bool watched)
{
    if (m_irWatchlistOnly && !watched)
        return;
    show({kIrTitle, alerts::irBalloonText(item, name, watched), QSystemTrayIcon::Warning,
          watched ? kWatchedIrMs : kIrMs});
}

void Notifier::announceNews(const market::NewsItem& item)
{
    show({kNewsTitle, alerts::newsBalloonText(item), QSystemTrayIcon::Information, kNewsMs});
}

void Notifier::announceCrossing(const watchlist::Crossing& crossing, const QString& name)
{
    const QString text = watchlist::crossingText(crossing, name);
    // The tray is asked here as well, because show() drops a balloon silently and the text would
    // be lost.
    if (m_tray.hasTray())
        show({kPriceAlertTitle, text, QSystemTrayIcon::Information, kPriceAlertMs});
    else
        emit statusFallback(text);
}

void Notifier::hiddenToTray()
{
    show({kAppShortName, QStringLiteral("タスクトレイで動作を継続します。"),
          QSystemTrayIcon::Information, kHiddenMs});
}

void Notifier::autostartSwitched(bool enabled)
{
    // The same kind picks the tray's menu entry, so the entry and these balloons use matching
    // words.
    const AutostartTexts texts = autostartTexts(platform::systemAutostartKind());
    show({kAppShortName, enabled ? texts.switchedOn : texts.switchedOff,
          QSystemTrayIcon::Information, kAutostartMs});
}

void Notifier::autostartFailed(const QString& reason)
{
    show({kAppShortName, QStringLiteral("自動起動設定を変更できませんでした。\n") + reason,
          QSystemTrayIcon::Warning, kAutostartFailedMs});
}

} // namespace tickora::shell
