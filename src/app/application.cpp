#include "app/application.h"

#include "alerts/feed_poller.h"
#include "alerts/feed_rules.h"
#include "company/company_catalog.h"
#include "core/app_constants.h"
#include "market/endpoints.h"
#include "market/exchange_calendar.h"
#include "market/quote.h"
#include "market/quote_refresher.h"
#include "market/quote_session.h"
#include "market/service_client.h"
#include "platform/system_events.h"
#include "platform/system_theme.h"
#include "shell/centres/centre_controller.h"
#include "shell/common/page_opener.h"
#include "shell/quote/quote_panel.h"
#include "shell/quote/suggestion_popup.h"
#include "shell/tray/notifier.h"
#include "shell/tray/refresh_menu.h"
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
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace tickora::app {

namespace {

// The rows' figures once at start-up, after the first frame, as the feeds'
// early polls are.
constexpr int kFirstWatchlistRefreshMs = 600;

// The code of the company on show, so that a restart shows it again.
const QString kLastCodeKey = QStringLiteral("quote/last_code");

// Which IR items raise a balloon: "all" or "watchlist"; anything else reads
// as "all".
const QString kIrScopeKey = QStringLiteral("alerts/ir_scope");
const QString kIrScopeWatchlist = QStringLiteral("watchlist");

// The look: "system" (follow the desktop), "light" or "dark".
const QString kThemeKey = QStringLiteral("view/theme");
// What the desktop preferred when last asked ("dark" or anything else), so
// that a start on a dark desktop shows its first frame dark already.
const QString kDesktopThemeKey = QStringLiteral("view/desktop_theme");

} // namespace

QString baseDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString resolved = QFileInfo(dir).canonicalFilePath();
    return resolved.isEmpty() ? QDir(dir).absolutePath() : resolved;
}

QString companiesPath()
{
    return baseDir() + QStringLiteral("/data/companies.json");
}

Application::Application(const Options& options)
    : m_clock(options.clock ? options.clock : &QDateTime::currentDateTimeUtc),
      m_refreshMsPerSecond(options.refreshMsPerSecond > 0 ? options.refreshMsPerSecond : 1000)
{
    m_settings = new QSettings(kSettingsOrganization, kSettingsApplication, this);
    m_client = new market::ServiceClient(nullptr, this);
    m_client->setLimits(options.requestTimeoutMs, options.requestDeadlineMs);
    m_companies = new company::CompanyCatalog(
        options.companiesPath.isEmpty() ? companiesPath() : options.companiesPath, this);
    m_feeds = new alerts::FeedPoller(*m_client, *m_settings, this);
    m_quotes = new market::QuoteSession(*m_client, this);
    m_refresher = new market::QuoteRefresher(*m_quotes, m_clock, this);
    m_systemEvents = new platform::SystemEvents(this);
    m_watchlist = new watchlist::Watchlist(*m_settings, this);
    m_priceAlerts = new watchlist::PriceAlerts(*m_settings, this);
    m_holdings = new watchlist::Holdings(*m_settings, this);
    m_watchlistQuotes = new watchlist::WatchlistQuotes(
        *m_client, *m_watchlist,
        [companies = m_companies](const QString& code) { return companies->symbolOf(code); }, this);

    // The look is chosen before the first widget, so each sheet is set once.
    m_themeChoice = shell::themeChoiceFromStored(m_settings->value(kThemeKey).toString());
    m_desktopPrefersDark = m_settings->value(kDesktopThemeKey).toString() == QLatin1String("dark");
    shell::applyTheme(shell::themeFor(m_themeChoice, m_desktopPrefersDark));
    m_systemTheme = new platform::SystemTheme(this);
    m_systemTheme->assume(m_desktopPrefersDark);
    connect(m_systemTheme, &platform::SystemTheme::prefersDarkChanged, this,
            &Application::desktopThemeChanged);

    m_window = std::make_unique<shell::TickoraWindow>(*m_settings);
    m_tray = new shell::TrayController(options.systemTrayAvailable, options.autostart, this);
    m_window->setTrayAvailable(m_tray->hasTray());
    m_notifier = new shell::Notifier(*m_tray, this);
    m_suggestions = new shell::SuggestionPopup(m_window->panel()->searchInput(),
                                               [this] { return m_companies->master(); });
    m_pages = new shell::PageOpener(this);
    m_centres = new shell::CentreController(*m_feeds, *m_companies, *m_watchlist, *m_window,
                                            *m_pages, this);
    // A failure to read the master is said before anything asks for it:
    // a non-empty watchlist asks for its names right away.
    connect(m_companies, &company::CompanyCatalog::loadFailed, m_window->panel(),
            [this] { m_window->panel()->setStatus(company::CompanyCatalog::kUnreadableText); });
    m_watchlistController = new shell::WatchlistController(
        *m_watchlist, *m_priceAlerts, *m_holdings, *m_watchlistQuotes, *m_companies,
        *m_window->watchlistPanel(), this);

    m_csv = new shell::CsvTransfer(
        *m_watchlist, *m_priceAlerts, *m_holdings, *m_companies,
        [controller = m_watchlistController](const QString& code) {
            return controller->lastPrice(code);
        },
        *m_window, this);

    wireWindow();
    wireSearch();
    wireQuote();
    wireFeeds();
    wireLive();
    wireWatchlist();
    wireTray();

    setRefreshSeconds(
        market::refreshSecondsFromStored(m_settings->value(market::kRefreshSecondsKey)));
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
    connect(m_window.get(), &shell::TickoraWindow::menuRequested, this, [this](QPoint at) {
        QMenu menu(m_window.get());
        QMenu* refresh = menu.addMenu(QStringLiteral("自動更新"));
        shell::addRefreshChoices(*refresh, m_refreshSeconds,
                                 [this](int seconds) { chooseRefreshSeconds(seconds); });
        QMenu* theme = menu.addMenu(QStringLiteral("テーマ"));
        shell::addThemeChoices(*theme, m_themeChoice,
                               [this](shell::ThemeChoice choice) { chooseTheme(choice); });
        menu.exec(at);
    });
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
    // The company that was on show comes back, searched as the user would;
    // a code the master does not list (any more) is passed over.
    const QString lastCode = m_settings->value(kLastCodeKey).toString();
    const company::Company* last =
        master && !lastCode.isEmpty() ? master->byCode(lastCode) : nullptr;
    if (last && !m_quotes->company())
        m_quotes->show(*last);
}

// The search field, its suggestions and the company card.
void Application::wireSearch()
{
    shell::QuotePanel* panel = m_window->panel();
    connect(panel, &shell::QuotePanel::searchRequested, this, &Application::search);
    // A chosen suggestion is searched by its code, as if typed.
    connect(m_suggestions, &shell::SuggestionPopup::codeChosen, this, [this](const QString& code) {
        m_window->panel()->setSearchText(code);
        search();
    });
    connect(panel, &shell::QuotePanel::cardRequested, this, [this] {
        const QString code = m_quotes->code();
        if (!code.isEmpty())
            m_pages->open(QUrl(market::cardUrl(code), QUrl::StrictMode));
    });
    // A page the browser did not take is said where the user looks.
    connect(m_pages, &shell::PageOpener::failed, panel, &shell::QuotePanel::setStatus);
}

void Application::search()
{
    const auto resolution = m_companies->resolve(m_window->panel()->searchText());
    if (!resolution.company) {
        m_window->panel()->setStatus(resolution.message);
        // What the text may have meant stays a click away, under the
        // message.
        m_suggestions->reopen(m_window->panel()->status());
        return;
    }
    m_quotes->show(*resolution.company);
}

// The company on show: its quote, its refreshes and its vote.
void Application::wireQuote()
{
    shell::QuotePanel* panel = m_window->panel();
    connect(panel, &shell::QuotePanel::voteRequested, m_quotes, &market::QuoteSession::sendVote);
    connect(m_quotes, &market::QuoteSession::companyChanged, panel,
            &shell::QuotePanel::showCompany);
    connect(m_quotes, &market::QuoteSession::companyChanged, this,
            [this](const company::Company& company) {
                m_settings->setValue(kLastCodeKey, company.displayCode());
            });
    connect(m_quotes, &market::QuoteSession::quoteArrived, panel, &shell::QuotePanel::showQuote);
    connect(m_quotes, &market::QuoteSession::quoteFailed, panel,
            &shell::QuotePanel::showQuoteFailure);
    connect(m_quotes, &market::QuoteSession::refreshArrived, panel,
            &shell::QuotePanel::showRefreshedQuote);
    connect(m_quotes, &market::QuoteSession::refreshFailed, panel, [this] {
        m_window->panel()->showRefreshFailure(
            market::tokyoTime(m_clock()).toString(QStringLiteral("HH:mm")));
    });
    // The company on show at a glance, in the tray's and the edge tab's
    // tooltips; a failed refresh keeps the last figures, as the panel does.
    connect(m_quotes, &market::QuoteSession::companyChanged, this,
            [this](const company::Company& company) { showGlance(company.name, nullptr); });
    connect(m_quotes, &market::QuoteSession::quoteFailed, this, [this] {
        showGlance(m_quotes->company() ? m_quotes->company()->name : QString(), nullptr);
    });
    for (const auto arrived :
         {&market::QuoteSession::quoteArrived, &market::QuoteSession::refreshArrived})
        connect(m_quotes, arrived, this, [this](const market::QuoteDisplay& shown) {
            showGlance(m_quotes->company() ? m_quotes->company()->name : QString(), &shown);
        });
    connect(m_quotes, &market::QuoteSession::voteSummaryArrived, panel,
            &shell::QuotePanel::showVoteSummary);
    connect(m_quotes, &market::QuoteSession::voteSummaryFailed, panel,
            &shell::QuotePanel::showVoteFailure);
    connect(m_quotes, &market::QuoteSession::voteSending, panel,
            &shell::QuotePanel::showVoteSending);
    connect(m_quotes, &market::QuoteSession::voteSent, panel, &shell::QuotePanel::showVoteSent);
    connect(m_quotes, &market::QuoteSession::voteSendFailed, panel,
            &shell::QuotePanel::showVoteSendFailure);
}

// Both feeds: balloons for what is new, the unread counts, the centres.
void Application::wireFeeds()
{
    m_irWatchlistOnly = m_settings->value(kIrScopeKey).toString() == kIrScopeWatchlist;
    m_tray->setIrWatchlistOnly(m_irWatchlistOnly);
    connect(m_feeds, &alerts::FeedPoller::irAnnounced, this, [this](const market::IrItem& item) {
        const QString code = item.code.toUpper();
        const bool watched = !code.isEmpty() && m_watchlist->contains(code);
        if (m_irWatchlistOnly && !watched)
            return;
        m_notifier->announceIr(item, m_companies->nameOf(code), watched);
    });
    connect(m_tray, &shell::TrayController::irScopeChosen, this, [this](bool watchlistOnly) {
        m_irWatchlistOnly = watchlistOnly;
        m_settings->setValue(kIrScopeKey,
                             watchlistOnly ? kIrScopeWatchlist : QStringLiteral("all"));
        m_settings->sync();
    });
    connect(m_feeds, &alerts::FeedPoller::newsAnnounced, m_notifier,
            &shell::Notifier::announceNews);
    connect(m_feeds, &alerts::FeedPoller::unreadCountsChanged, this, [this](int ir, int news) {
        const alerts::BadgeTexts texts = alerts::badgeTexts(ir, news);
        m_window->showUnreadCounts(texts);
        m_trayTooltip = texts.trayTooltip;
        m_tray->setToolTip(trayToolTip());
        m_tray->setUnreadCount(ir + news);
    });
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
    connect(m_systemEvents, &platform::SystemEvents::resumed, this, &Application::catchUp);
    connect(m_systemEvents, &platform::SystemEvents::networkReachable, this, &Application::catchUp);
}

void Application::catchUp()
{
    m_refresher->recheck();
    if (m_refresher->state() == market::MarketState::Open && m_refreshSeconds > 0) {
        m_quotes->refresh();
        m_watchlistController->refresh();
    }
    m_feeds->pollIr();
    m_feeds->pollNews();
}

// The watchlist: the star, the rows, and crossings as balloons.
void Application::wireWatchlist()
{
    shell::QuotePanel* panel = m_window->panel();
    connect(panel, &shell::QuotePanel::watchToggled, this,
            [this] { m_watchlistController->toggle(m_quotes->code()); });
    connect(m_quotes, &market::QuoteSession::companyChanged, this, &Application::showWatchState);
    connect(m_watchlistController, &shell::WatchlistController::listChanged, this, [this] {
        showWatchState();
        m_window->fitHeightLater();
    });
    connect(m_watchlistController, &shell::WatchlistController::companyChosen, this,
            [this](const QString& code) {
                m_window->panel()->setSearchText(code);
                search();
            });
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
    connect(m_tray, &shell::TrayController::exportRequested, this, [this] {
        m_window->restoreFromAnywhere();
        m_csv->exportWithDialog();
    });
    connect(m_tray, &shell::TrayController::importRequested, this, [this] {
        m_window->restoreFromAnywhere();
        m_csv->importWithDialog();
    });
    connect(m_csv, &shell::CsvTransfer::statusMessage, panel, &shell::QuotePanel::setStatus);
}

void Application::showGlance(const QString& name, const market::QuoteDisplay* shown)
{
    m_glance = name.isEmpty() ? QString() : market::glanceText(name, shown);
    m_tray->setToolTip(trayToolTip());
    m_window->edgeTab()->setGlance(m_glance);
}

QString Application::trayToolTip() const
{
    return m_glance.isEmpty() ? m_trayTooltip : m_trayTooltip + u'\n' + m_glance;
}

void Application::showWatchState()
{
    m_window->panel()->setWatched(m_watchlist->contains(m_quotes->code()));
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
    connect(m_tray, &shell::TrayController::refreshSecondsChosen, this,
            &Application::chooseRefreshSeconds);
    connect(m_tray, &shell::TrayController::autostartSwitched, m_notifier,
            &shell::Notifier::autostartSwitched);
    connect(m_tray, &shell::TrayController::autostartFailed, m_notifier,
            &shell::Notifier::autostartFailed);
    m_tray->setThemeChoice(m_themeChoice);
    connect(m_tray, &shell::TrayController::themeChosen, this, &Application::chooseTheme);
}

void Application::chooseTheme(shell::ThemeChoice choice)
{
    m_themeChoice = choice;
    m_tray->setThemeChoice(choice);
    m_settings->setValue(kThemeKey, shell::themeChoiceText(choice));
    m_settings->sync();
    shell::applyTheme(shell::themeFor(choice, m_desktopPrefersDark));
}

void Application::desktopThemeChanged(bool prefersDark)
{
    if (prefersDark == m_desktopPrefersDark)
        return;
    m_desktopPrefersDark = prefersDark;
    m_settings->setValue(kDesktopThemeKey,
                         prefersDark ? QStringLiteral("dark") : QStringLiteral("light"));
    shell::applyTheme(shell::themeFor(m_themeChoice, prefersDark));
}

void Application::setRefreshSeconds(int seconds)
{
    m_refreshSeconds = seconds;
    m_tray->setRefreshSeconds(seconds);
    m_refresher->setIntervalMs(seconds * m_refreshMsPerSecond);
    m_watchlistController->setAutoRefresh(seconds > 0);
}

void Application::chooseRefreshSeconds(int seconds)
{
    setRefreshSeconds(seconds);
    m_settings->setValue(market::kRefreshSecondsKey, seconds);
    m_settings->sync();
}

void Application::quit()
{
    m_window->prepareToQuit();
    // Flushed now: at log-off the process may be ended right after this.
    m_settings->sync();
    m_tray->hideIcon();
    QCoreApplication::quit();
}

} // namespace tickora::app
