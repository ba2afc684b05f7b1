#include "app/application.h"

#include "alerts/feed_poller.h"
#include "company/company_catalog.h"
#include "core/app_constants.h"
#include "market/day_history.h"
#include "market/endpoints.h"
#include "market/quote_refresher.h"
#include "market/quote_session.h"
#include "market/service_client.h"
#include "platform/autostart_store.h"
#include "platform/system_events.h"
#include "platform/system_theme.h"
#include "shell/centres/centre_controller.h"
#include "shell/common/page_opener.h"
#include "shell/quote/day_chart.h"
#include "shell/quote/day_controller.h"
#include "shell/quote/quote_controller.h"
#include "shell/quote/quote_panel.h"
#include "shell/quote/suggestion_popup.h"
#include "shell/theme/theme_controller.h"
#include "shell/tray/notifier.h"
#include "shell/tray/tray_controller.h"
#include "shell/watchlist/csv_transfer.h"
#include "shell/watchlist/watchlist_controller.h"
#include "shell/watchlist/watchlist_panel.h"
#include "shell/window/edge_tab.h"
#include "shell/window/header_bar.h"
#include "shell/window/tickora_window.h"
#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace tickora::app {

namespace {

// The rows' figures once at start-up, after the first frame, as the feeds'
// early polls are.
constexpr int kFirstWatchlistRefreshMs = 600;

} // namespace

Application::Application(const Options& options)
{
    const std::function<QDateTime()> clock =
        options.clock ? options.clock : &QDateTime::currentDateTimeUtc;
    m_settings = new QSettings(kSettingsOrganization, kSettingsApplication, this);
    m_client = new market::ServiceClient(nullptr, this);
    m_client->setLimits(options.requestTimeoutMs, options.requestDeadlineMs);
    m_companies = new company::CompanyCatalog(
        options.companiesPath.isEmpty() ? companiesPath() : options.companiesPath, this);
    m_feeds = new alerts::FeedPoller(*m_client, *m_settings, this);
    m_quotes = new market::QuoteSession(*m_client, this);
    m_refresher = new market::QuoteRefresher(*m_quotes, clock, this);
    m_systemEvents = new platform::SystemEvents(this);
    m_watchlist = new watchlist::Watchlist(*m_settings, this);
    m_priceAlerts = new watchlist::PriceAlerts(*m_settings, this);
    m_holdings = new watchlist::Holdings(*m_settings, this);
    m_days = new market::DayHistory(options.dayFolder.isEmpty() ? dayFolder() : options.dayFolder,
                                    clock, this);
    m_watchlistQuotes = new watchlist::WatchlistQuotes(
        *m_client, *m_watchlist,
        [companies = m_companies](const QString& code) { return companies->symbolOf(code); }, this);

    // The look is chosen before the first widget, so each sheet is set once;
    // the fonts Qt takes from the system get the look's families too.
    shell::useLookApplicationFonts();
    m_theme = new shell::ThemeController(*m_settings, this);
    m_systemTheme = new platform::SystemTheme(this);
    m_systemTheme->assume(m_theme->desktopPrefersDark());

    m_window = std::make_unique<shell::TickoraWindow>(*m_settings);
    m_ownAutostart = options.autostart ? nullptr : platform::makeSystemAutostartStore();
    m_tray = new shell::TrayController(options.systemTrayAvailable,
                                       options.autostart ? options.autostart : m_ownAutostart.get(),
                                       this);
    m_window->setTrayAvailable(m_tray->hasTray());
    m_notifier = new shell::Notifier(*m_tray, m_settings, this);
    m_suggestions = new shell::SuggestionPopup(m_window->panel()->searchInput(),
                                               [this] { return m_companies->master(); });
    m_pages = new shell::PageOpener(this);
    m_quoteController =
        new shell::QuoteController(*m_quotes, *m_companies, *m_watchlist, *m_window->panel(),
                                   *m_suggestions, *m_pages, clock, this);
    m_centres = new shell::CentreController(*m_feeds, *m_companies, *m_watchlist, *m_window,
                                            *m_pages, this);
    m_watchlistController = new shell::WatchlistController(
        *m_watchlist, *m_priceAlerts, *m_holdings, *m_watchlistQuotes, *m_companies,
        *m_window->watchlistPanel(), this);

    m_dayController = new shell::DayController(
        *m_days, *m_quotes, *m_settings, *m_window->dayChart(), *m_window->watchlistPanel(), this);

    m_csv = new shell::CsvTransfer(
        *m_watchlist, *m_priceAlerts, *m_holdings, *m_companies,
        [controller = m_watchlistController](const QString& code) {
            return controller->lastPrice(code);
        },
        *m_window, *m_settings, this);

    wireWindow();
    wireQuote();
    wireFeeds();
    wireLive();
    wireWatchlist();
    wireDay();
    wireTray();

    m_quotes->keepLastIn(*m_settings);
    m_refresher->keepChoiceIn(*m_settings, options.refreshMsPerSecond);
    m_refresher->recheck();
    QTimer::singleShot(kFirstWatchlistRefreshMs, m_watchlistController,
                       &shell::WatchlistController::refresh);
    if (options.startPolling)
        m_feeds->start();
}

Application::~Application()
{
    // No reply still in flight may reach a unit that is going away.
    delete m_client;
    m_client = nullptr;
}

void Application::show()
{
    m_window->fitToScreen();
    m_window->show();
}

void Application::anotherStart(const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("--autostart")))
        return;
    m_window->restoreFromAnywhere();
}

// The window: its life cycle, its menu without a tray, and the work its
// first frame does not wait for.
void Application::wireWindow()
{
    connect(m_window.get(), &shell::TickoraWindow::firstFrameShown, this,
            &Application::afterFirstFrame);
    connect(m_window.get(), &shell::TickoraWindow::hiddenToTray, m_notifier,
            &shell::Notifier::hiddenToTray);
    connect(m_window.get(), &shell::TickoraWindow::menuRequested, m_tray,
            [this](QPoint at) { m_tray->showWindowMenu(m_window.get(), at); });
#if QT_CONFIG(sessionmanager)
    // At log-off and shutdown the system asks the session to save its data
    // and then ends the process. The window refuses ordinary close requests,
    // so it ends here the way the tray's quit entry does, without asking.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { quit(); });
#endif
}

void Application::afterFirstFrame()
{
    const company::CompanyMaster* master = m_companies->master();
    m_systemEvents->watch();
    m_systemTheme->start();
    m_quotes->showLast(master);
    m_days->load();
}

// The company on show: the tooltips' glance, and a page the browser did not
// take said where the user looks.
void Application::wireQuote()
{
    connect(m_quotes, &market::QuoteSession::glanceChanged, m_tray,
            &shell::TrayController::showGlance);
    connect(m_quotes, &market::QuoteSession::glanceChanged, m_window->edgeTab(),
            &shell::EdgeTab::setGlance);
    connect(m_pages, &shell::PageOpener::failed, m_window->panel(), &shell::QuotePanel::setStatus);
}

// Both feeds: balloons for what is new, the unread counts, the centres.
void Application::wireFeeds()
{
    connect(m_feeds, &alerts::FeedPoller::irAnnounced, m_notifier,
            [this](const market::IrItem& item) {
                m_notifier->announceIr(item, m_companies->nameOf(market::irCompanyCode(item)),
                                       m_watchlist->watches(item));
            });
    m_tray->setIrWatchlistOnly(m_notifier->irWatchlistOnly());
    connect(m_tray, &shell::TrayController::irScopeChosen, m_notifier,
            &shell::Notifier::setIrWatchlistOnly);
    connect(m_feeds, &alerts::FeedPoller::newsAnnounced, m_notifier,
            &shell::Notifier::announceNews);
    connect(m_feeds, &alerts::FeedPoller::unreadCountsChanged, m_window.get(),
            &shell::TickoraWindow::showUnreadCounts);
    connect(m_feeds, &alerts::FeedPoller::unreadCountsChanged, m_tray,
            &shell::TrayController::showUnreadCounts);
    connect(m_window->header(), &shell::HeaderBar::bellClicked, m_centres,
            &shell::CentreController::openFromBell);
    connect(m_window->panel(), &shell::QuotePanel::newsRequested, m_centres,
            &shell::CentreController::openNewsCentre);
}

// The live quote on the exchange's calendar, and catching up after sleep.
void Application::wireLive()
{
    connect(m_refresher, &market::QuoteRefresher::stateChanged, m_window->panel(),
            &shell::QuotePanel::showMarketState);
    // Each IR poll (every five minutes) also looks at the clock, so a clock
    // that was set meanwhile costs no wake-up of its own.
    connect(m_feeds, &alerts::FeedPoller::irPollFinished, m_refresher,
            &market::QuoteRefresher::recheck);
    connect(m_refresher, &market::QuoteRefresher::refreshDue, m_watchlistController,
            &shell::WatchlistController::refresh);
    connect(m_refresher, &market::QuoteRefresher::secondsChanged, m_tray,
            &shell::TrayController::setRefreshSeconds);
    connect(m_refresher, &market::QuoteRefresher::secondsChanged, m_watchlistController,
            &shell::WatchlistController::setRefreshSeconds);
    // After a wake-up or a reconnection: the quote and both feeds at once.
    for (const auto event :
         {&platform::SystemEvents::resumed, &platform::SystemEvents::networkReachable}) {
        connect(m_systemEvents, event, m_refresher, &market::QuoteRefresher::catchUp);
        connect(m_systemEvents, event, m_feeds, &alerts::FeedPoller::pollIr);
        connect(m_systemEvents, event, m_feeds, &alerts::FeedPoller::pollNews);
    }
}

// The watchlist: the star, the rows, and crossings as balloons.
void Application::wireWatchlist()
{
    shell::QuotePanel* panel = m_window->panel();
    connect(m_quoteController, &shell::QuoteController::watchToggled, m_watchlistController,
            &shell::WatchlistController::toggle);
    connect(m_watchlistController, &shell::WatchlistController::listChanged, m_quoteController,
            &shell::QuoteController::showWatchState);
    connect(m_watchlistController, &shell::WatchlistController::listChanged, m_window.get(),
            &shell::TickoraWindow::fitHeightLater);
    connect(m_watchlistController, &shell::WatchlistController::companyChosen, m_quoteController,
            &shell::QuoteController::searchCode);
    connect(m_watchlistController, &shell::WatchlistController::statusMessage, panel,
            &shell::QuotePanel::setStatus);
    connect(m_watchlistController, &shell::WatchlistController::removedWithUndo, panel,
            &shell::QuotePanel::offerUndo);
    connect(panel, &shell::QuotePanel::undoRequested, m_watchlistController,
            &shell::WatchlistController::undoRemove);
    connect(m_watchlistController, &shell::WatchlistController::crossed, m_notifier,
            &shell::Notifier::announceCrossing);
    connect(m_notifier, &shell::Notifier::statusFallback, panel, &shell::QuotePanel::setStatus);
    // The watchlist to a CSV file and back, from the panel's menu or the
    // tray's.
    shell::WatchlistPanel* rows = m_window->watchlistPanel();
    connect(rows, &shell::WatchlistPanel::exportRequested, m_csv,
            &shell::CsvTransfer::exportWithDialog);
    connect(rows, &shell::WatchlistPanel::importRequested, m_csv,
            &shell::CsvTransfer::importWithDialog);
    // From the tray, the window comes forward first: the dialogs are its.
    for (const auto request :
         {&shell::TrayController::exportRequested, &shell::TrayController::importRequested})
        connect(m_tray, request, m_window.get(), &shell::TickoraWindow::restoreFromAnywhere);
    connect(m_tray, &shell::TrayController::exportRequested, m_csv,
            &shell::CsvTransfer::exportWithDialog);
    connect(m_tray, &shell::TrayController::importRequested, m_csv,
            &shell::CsvTransfer::importWithDialog);
    connect(m_csv, &shell::CsvTransfer::statusMessage, panel, &shell::QuotePanel::setStatus);
}

// The day's prices: every quote reply the widget receives, on show or in
// the list, is a point of its company's day, on the exchange's clock.
void Application::wireDay()
{
    connect(m_quotes, &market::QuoteSession::readingArrived, m_days, &market::DayHistory::record);
    connect(m_watchlistQuotes, &watchlist::WatchlistQuotes::quoteArrived, m_days,
            &market::DayHistory::record);
    connect(m_refresher, &market::QuoteRefresher::refreshDue, m_days,
            &market::DayHistory::refreshDue);
    connect(m_refresher, &market::QuoteRefresher::stateChanged, m_days,
            &market::DayHistory::recheck);
    connect(m_refresher, &market::QuoteRefresher::stateChanged, m_dayController,
            &shell::DayController::marketStateChanged);
    connect(m_refresher, &market::QuoteRefresher::secondsChanged, m_days,
            &market::DayHistory::setIntervalSeconds);
}

QString Application::dayFolder()
{
    // The user's own machine's data, not roaming: it is only a cache of
    // what the service said.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/prices");
}

// The tray: its menu's choices and the autostart switch's outcome.
void Application::wireTray()
{
    connect(m_tray, &shell::TrayController::openRequested, m_window.get(),
            &shell::TickoraWindow::restoreFromAnywhere);
    connect(m_tray, &shell::TrayController::irCentreRequested, m_centres,
            &shell::CentreController::openIrCentre);
    connect(m_tray, &shell::TrayController::newsCentreRequested, m_centres,
            &shell::CentreController::openNewsCentre);
    connect(m_tray, &shell::TrayController::homePageRequested, this, [this] {
        // Said on the status line when no browser opens, so the window comes
        // forward first.
        if (!m_pages->open(QUrl(market::homeUrl(), QUrl::StrictMode)))
            m_window->restoreFromAnywhere();
    });
    connect(m_tray, &shell::TrayController::quitRequested, this, &Application::quit);
    connect(m_tray, &shell::TrayController::refreshSecondsChosen, m_refresher,
            &market::QuoteRefresher::chooseSeconds);
    connect(m_tray, &shell::TrayController::autostartSwitched, m_notifier,
            &shell::Notifier::autostartSwitched);
    connect(m_tray, &shell::TrayController::autostartFailed, m_notifier,
            &shell::Notifier::autostartFailed);
    m_tray->setThemeChoice(m_theme->choice());
    connect(m_tray, &shell::TrayController::themeChosen, m_theme, &shell::ThemeController::choose);
    connect(m_theme, &shell::ThemeController::choiceChanged, m_tray,
            &shell::TrayController::setThemeChoice);
    connect(m_systemTheme, &platform::SystemTheme::prefersDarkChanged, m_theme,
            &shell::ThemeController::desktopChanged);
}

void Application::quit()
{
    m_window->prepareToQuit();
    m_days->save();
    // Flushed now: at log-off the process may be ended right after this.
    m_settings->sync();
    m_tray->hideIcon();
    QCoreApplication::quit();
}

} // namespace tickora::app
