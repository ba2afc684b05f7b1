#include "shell/tray/notifier.h"

#include "alerts/announcement.h"
#include "core/app_constants.h"
#include "platform/autostart_store.h"
#include "shell/tray/tray_controller.h"
#include "watchlist/price_alerts.h"

namespace tickora::shell {

Notifier::Notifier(TrayController& tray, QObject* parent) : QObject(parent), m_tray(tray) {}

void Notifier::show(const Balloon& balloon)
{
    if (!m_tray.hasTray())
        return;
    m_tray.showBalloon(balloon);
    emit balloonShown(balloon);
}

void Notifier::announceIr(const market::IrItem& item, const QString& name, bool watched)
{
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
    const platform::AutostartTexts texts =
        platform::autostartTexts(platform::systemAutostartKind());
    show({kAppShortName, enabled ? texts.switchedOn : texts.switchedOff,
          QSystemTrayIcon::Information, kAutostartMs});
}

void Notifier::autostartFailed(const QString& reason)
{
    show({kAppShortName, QStringLiteral("自動起動設定を変更できませんでした。\n") + reason,
          QSystemTrayIcon::Warning, kAutostartFailedMs});
}

} // namespace tickora::shell
