#pragma once

#include "company/company_master.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QNetworkAccessManager;
class QSettings;

namespace tickora::alerts {
class FeedPoller;
}
namespace tickora::market {
class QuoteRefresher;
class QuoteSession;
} // namespace tickora::market

namespace tickora::shell {

class AutostartStore;
class EdgeTab;
class HeaderBar;
class QuotePanel;
class SuggestionPopup;
class SystemEvents;
class TrayController;
class WatchlistController;
class WindowPlacement;

// The folder the executable lives in, absolute with links resolved, and the
// company master inside it.
QString baseDir();
QString companiesPath();

// What tests and tools may change about a window; the program uses the
// defaults.
struct WindowOptions {
    QString companiesPath;    // empty: the master beside the executable
    int requestTimeoutMs = 0; // 0: the service client's own limit
    // The deadline of every request as a whole; 0: the service client's own.
    int requestDeadlineMs = 0;
    // Whether the desktop offers a system tray; empty: ask the system.
    std::function<bool()> systemTrayAvailable;
    // Where autostart is kept; null: this system's own store (none outside
    // Windows). Not owned.
    AutostartStore* autostart = nullptr;
    // The two feed timers and their early first polls; tests that drive
    // the feeds by hand switch them off.
    bool startPolling = true;
    // The current time, in UTC; empty: the system clock. The live quote
    // follows the Tokyo exchange's hours by this clock.
    std::function<QDateTime()> clock;
    // How long one second of the refresh interval lasts, in milliseconds;
    // tests shorten it.
    int refreshMsPerSecond = 1000;
};

// The one window of the program. It creates the feature units, wires them
// together and runs the few things that are the window's own: its life
// cycle (show, hide to the tray, stash, quit), the search's first phase and
// the two centre dialogs.
class TickoraWindow : public QWidget {
    Q_OBJECT
public:
    explicit TickoraWindow(const WindowOptions& options = {});
    ~TickoraWindow() override;

    void hideToTray();
    void restoreFromAnywhere();
    void stashToEdge();
    // Ends the program: saves the place, closes the tab, hides the icon and
    // quits the application. Also what log-off and shutdown do.
    void quit();

    // Resolves the search field's text and shows that company.
    void search();
    void openCompanyCard();

    // The bell opens the IR centre, or the news centre when only news is
    // unread. Each centre runs its dialog modally and returns once it has
    // closed; the dialog is released then.
    void openNotificationsFromBell();
    void openIrCentre();
    void openNewsCentre();

    // The units, for tests and tools.
    HeaderBar* header() const { return m_header; }
    QuotePanel* panel() const { return m_panel; }
    SuggestionPopup* suggestions() const { return m_suggestions; }
    EdgeTab* edgeTab() const { return m_edgeTab.get(); }
    TrayController* tray() const { return m_tray; }
    WindowPlacement* placement() const { return m_placement; }
    alerts::FeedPoller* feeds() const { return m_feeds; }
    market::QuoteSession* quotes() const { return m_quotes; }
    market::QuoteRefresher* refresher() const { return m_refresher; }
    SystemEvents* systemEvents() const { return m_systemEvents; }
    WatchlistController* watchlist() const { return m_watch; }

    // The refresh interval the user chose, in seconds (0: off); kept in
    // the settings.
    int refreshSeconds() const { return m_refreshSeconds; }
    void setRefreshSeconds(int seconds);

signals:
    // A centre dialog has been built and is about to run.
    void centreOpened(QDialog* dialog);
    // Once, right after the window's first frame is on screen: work the
    // first frame does not need can start.
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Without a tray, the refresh choice is offered here instead.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The first frame starts the work it does not need.
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWidgets();
    // The company master, loaded on first use: right after the first frame,
    // or earlier when something asks for it (a search, a suggestion, a
    // watchlist row's name). Null when it could not be loaded; that is said
    // once on the status line.
    const company::CompanyMaster* companies();
    void connectUnits();
    void updateBadges(int ir, int news);
    // After a wake-up or a reconnection: the quote and both feeds at once.
    void catchUp();
    void buildWatchlist(const WindowOptions& options);
    void showWatchState();
    // The user's pick: applied and stored.
    void chooseRefreshSeconds(int seconds);

    QSettings* m_settings = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    // A separate top-level window; it lives exactly as long as this one.
    std::unique_ptr<EdgeTab> m_edgeTab;
    HeaderBar* m_header = nullptr;
    QuotePanel* m_panel = nullptr;
    SuggestionPopup* m_suggestions = nullptr;
    TrayController* m_tray = nullptr;
    WindowPlacement* m_placement = nullptr;
    alerts::FeedPoller* m_feeds = nullptr;
    market::QuoteSession* m_quotes = nullptr;
    market::QuoteRefresher* m_refresher = nullptr;
    SystemEvents* m_systemEvents = nullptr;
    WatchlistController* m_watch = nullptr;
    std::function<QDateTime()> m_clock;
    int m_refreshMsPerSecond = 1000;
    int m_refreshSeconds = 0;
    // Loaded once and never replaced: the units keep pointers into it.
    QString m_companiesPath;
    std::optional<company::CompanyMaster> m_companies;
    bool m_companiesRead = false;
    bool m_firstFramePainted = false;
    bool m_quitting = false;
};

} // namespace tickora::shell
