#pragma once

#include "shell/tray/balloon.h"

#include <QObject>

class QSettings;

namespace tickora::market {
struct IrItem;
struct NewsItem;
} // namespace tickora::market
namespace tickora::watchlist {
struct Crossing;
}

namespace tickora::shell {

class TrayController;

// The one voice of the program: every event worth telling the user becomes
// a balloon here, with its title, icon and duration, and goes out through
// the tray. Without a tray a balloon is not shown, except a price alert,
// which is said on the status line instead (its crossing happens once).
class Notifier : public QObject {
    Q_OBJECT
public:
    // `tray` is not owned and must outlive the notifier; so must
    // `settings`, where the IR balloons' scope is kept (none: every item).
    explicit Notifier(TrayController& tray, QSettings* settings = nullptr,
                      QObject* parent = nullptr);

    // `name` is the company's name from the master (empty when unlisted);
    // a `watched` company's item is marked and stays longer. With the
    // watchlist-only scope, only those are announced.
    void announceIr(const tickora::market::IrItem& item, const QString& name, bool watched);
    // IR balloons for every item, or only for companies on the watchlist
    // (the unread counts and the centre still cover every item); a change
    // is stored at once.
    bool irWatchlistOnly() const { return m_irWatchlistOnly; }
    void setIrWatchlistOnly(bool watchlistOnly);
    void announceNews(const tickora::market::NewsItem& item);
    // `name` is the company's name from the master, empty when unlisted.
    void announceCrossing(const tickora::watchlist::Crossing& crossing, const QString& name);
    void hiddenToTray();
    void autostartSwitched(bool enabled);
    void autostartFailed(const QString& reason);

    // The titles, icons and durations of the balloons.
    static inline const QString kIrTitle = QStringLiteral("🔴 ORVI Tickora 重要IR");
    static constexpr int kIrMs = 7000;
    static constexpr int kWatchedIrMs = 12000;
    static inline const QString kNewsTitle = QStringLiteral("🔔 ORIVEX NEWS");
    static constexpr int kNewsMs = 6000;
    static inline const QString kPriceAlertTitle = QStringLiteral("価格アラート");
    static constexpr int kPriceAlertMs = 6000;
    static constexpr int kHiddenMs = 1500;
    static constexpr int kAutostartMs = 2200;
    static constexpr int kAutostartFailedMs = 4000;

signals:
    // Every balloon actually shown through the tray.
    void balloonShown(const tickora::shell::Balloon& balloon);
    // A message for the status line, where there is no tray to show it.
    void statusFallback(const QString& text);

private:
    void show(const Balloon& balloon);

    TrayController& m_tray;
    QSettings* m_settings = nullptr;
    bool m_irWatchlistOnly = false;
};

} // namespace tickora::shell
