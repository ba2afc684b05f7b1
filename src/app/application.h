#pragma once

#include "app/paths.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSettings;

namespace tickora::alerts {
class FeedPoller;
}
namespace tickora::company {
class CompanyCatalog;
}
namespace tickora::market {
class DayHistory;
class QuoteRefresher;
class QuoteSession;
class ServiceClient;
} // namespace tickora::market
namespace tickora::watchlist {
class Holdings;
class PriceAlerts;
class Watchlist;
class WatchlistQuotes;
} // namespace tickora::watchlist
namespace tickora::platform {
class AutostartStore;
class SystemEvents;
class SystemTheme;
} // namespace tickora::platform
namespace tickora::shell {
class CentreController;
class CsvTransfer;
class DayController;
class Notifier;
class PageOpener;
class QuoteController;
class SuggestionPopup;
class ThemeController;
class TickoraWindow;
class TrayController;
class WatchlistController;
} // namespace tickora::shell

namespace tickora::app {

// What tests and tools may change about a run; the program uses the
// defaults.
struct Options {
    QString companiesPath;    // empty: the master beside the executable
    int requestTimeoutMs = 0; // 0: the service client's own limit
    // The deadline of every request as a whole; 0: the service client's own.
    int requestDeadlineMs = 0;
    // Whether the desktop offers a system tray; empty: ask the system.
    std::function<bool()> systemTrayAvailable;
    // Where autostart is kept; null: this system's own store. Not owned.
    platform::AutostartStore* autostart = nullptr;
    // The two feed timers and their early first polls; tests that drive
    // the feeds by hand switch them off.
    bool startPolling = true;
    // The current time, in UTC; empty: the system clock. The live quote
    // follows the Tokyo exchange's hours by this clock.
    std::function<QDateTime()> clock;
    // How long one second of the refresh interval lasts, in milliseconds;
    // tests shorten it.
    int refreshMsPerSecond = 1000;
    // Where the day's prices are kept; empty: the user's local data folder.
    QString dayFolder;
};

// The program as one object: it owns the settings, the service client,
// every unit and the window, and makes every connection between them, one
// block per feature. Nothing else wires units together.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(const Options& options = {});
    ~Application() override;

    void show();
    // Another start of the program handed over its arguments: the window
    // comes forward as the tray's open entry brings it, unless that start
    // was the one at logon ("--autostart"), which changes nothing visible.
    void anotherStart(const QStringList& arguments);
    // Ends the program: the window's place is saved, the settings flushed,
    // the tab closed, the icon hidden, and the event loop told to end. Also
    // what log-off and shutdown do.
    void quit();

    // The parts, for tests and tools.
    shell::TickoraWindow* window() const { return m_window.get(); }
    market::ServiceClient* client() const { return m_client; }
    alerts::FeedPoller* feeds() const { return m_feeds; }
    market::QuoteSession* quotes() const { return m_quotes; }
    market::QuoteRefresher* refresher() const { return m_refresher; }
    market::DayHistory* days() const { return m_days; }
    platform::SystemEvents* systemEvents() const { return m_systemEvents; }
    shell::ThemeController* theme() const { return m_theme; }
    watchlist::Watchlist* watchlist() const { return m_watchlist; }
    watchlist::PriceAlerts* priceAlerts() const { return m_priceAlerts; }
    watchlist::Holdings* holdings() const { return m_holdings; }
    watchlist::WatchlistQuotes* watchlistQuotes() const { return m_watchlistQuotes; }
    shell::WatchlistController* watchlistController() const { return m_watchlistController; }
    shell::CentreController* centres() const { return m_centres; }
    shell::CsvTransfer* csv() const { return m_csv; }
    shell::Notifier* notifier() const { return m_notifier; }
    shell::TrayController* tray() const { return m_tray; }
    shell::SuggestionPopup* suggestions() const { return m_suggestions; }

private:
    void wireWindow();
    void wireQuote();
    void wireFeeds();
    void wireLive();
    void wireWatchlist();
    void wireDay();
    void wireTray();
    void afterFirstFrame();
    static QString dayFolder();

    QSettings* m_settings = nullptr;
    market::ServiceClient* m_client = nullptr;
    company::CompanyCatalog* m_companies = nullptr;
    alerts::FeedPoller* m_feeds = nullptr;
    market::QuoteSession* m_quotes = nullptr;
    market::QuoteRefresher* m_refresher = nullptr;
    market::DayHistory* m_days = nullptr;
    platform::SystemEvents* m_systemEvents = nullptr;
    platform::SystemTheme* m_systemTheme = nullptr;
    shell::ThemeController* m_theme = nullptr;
    // This system's own autostart store, when the options bring none.
    std::unique_ptr<platform::AutostartStore> m_ownAutostart;
    watchlist::Watchlist* m_watchlist = nullptr;
    watchlist::PriceAlerts* m_priceAlerts = nullptr;
    watchlist::Holdings* m_holdings = nullptr;
    watchlist::WatchlistQuotes* m_watchlistQuotes = nullptr;
    std::unique_ptr<shell::TickoraWindow> m_window;
    shell::TrayController* m_tray = nullptr;
    shell::Notifier* m_notifier = nullptr;
    shell::WatchlistController* m_watchlistController = nullptr;
    shell::CentreController* m_centres = nullptr;
    shell::PageOpener* m_pages = nullptr;
    shell::QuoteController* m_quoteController = nullptr;
    shell::DayController* m_dayController = nullptr;
    shell::CsvTransfer* m_csv = nullptr;
    shell::SuggestionPopup* m_suggestions = nullptr;
};

} // namespace tickora::app
