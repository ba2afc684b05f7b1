#include "shell/tickora_window.h"

#include "alerts/centre_cards.h"
#include "alerts/feed_poller.h"
#include "alerts/feed_rules.h"
#include "alerts/watchlist.h"
#include "core/app_constants.h"
#include "market/endpoints.h"
#include "market/quote_refresher.h"
#include "market/quote_session.h"
#include "shell/centre_dialog.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/quote_panel.h"
#include "shell/refresh_menu.h"
#include "shell/style.h"
#include "shell/suggestion_popup.h"
#include "shell/system_events.h"
#include "shell/tray_controller.h"
#include "shell/watchlist_controller.h"
#include "shell/watchlist_panel.h"
#include "shell/window_placement.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSessionManager>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

constexpr int kFirstWatchlistRefreshMs = 600;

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

TickoraWindow::TickoraWindow(const WindowOptions& options) : QWidget(nullptr)
{
    m_settings = new QSettings(kAppOrg, kAppName, this);
    m_edgeTab = std::make_unique<EdgeTab>();
    m_network = new QNetworkAccessManager(this);
    m_feeds = new alerts::FeedPoller(*m_network, *m_settings, this);
    m_feeds->setRequestLimits(options.requestTimeoutMs, options.requestDeadlineMs);
    m_quotes = new market::QuoteSession(*m_network, this);
    m_quotes->setRequestLimits(options.requestTimeoutMs, options.requestDeadlineMs);
    m_clock = options.clock ? options.clock : &QDateTime::currentDateTimeUtc;
    m_refreshMsPerSecond = options.refreshMsPerSecond > 0 ? options.refreshMsPerSecond : 1000;
    m_refresher = new market::QuoteRefresher(*m_quotes, m_clock, this);
    m_systemEvents = new SystemEvents(this);

    m_companiesPath = options.companiesPath.isEmpty() ? companiesPath() : options.companiesPath;

    setWindowTitle(kAppName);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(320);
    buildWidgets();

    buildWatchlist(options);
    m_tray = new TrayController(options.systemTrayAvailable, options.autostart, this);
    m_placement = new WindowPlacement(*this, *m_edgeTab, *m_settings, this);
    m_placement->restore();
    connectUnits();

    setRefreshSeconds(
        market::refreshSecondsFromStored(m_settings->value(market::kRefreshSecondsKey)));
    m_refresher->recheck();
    // The rows' figures once at start-up, after the first frame, as the
    // feeds' early polls are.
    QTimer::singleShot(kFirstWatchlistRefreshMs, m_watch, &WatchlistController::refresh);
    if (options.startPolling)
        m_feeds->start();
}

TickoraWindow::~TickoraWindow()
{
    // Replies still in flight die with the network manager; none of their
    // handlers may run on units that are going away.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>())
        reply->disconnect();
}

void TickoraWindow::buildWidgets()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("shell"));
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new HeaderBar(frame);
    layout->addWidget(m_header);
    m_panel = new QuotePanel(frame);
    layout->addWidget(m_panel);
    m_suggestions = new SuggestionPopup(m_panel->searchInput(), [this] { return companies(); });
    setStyleSheet(mainWindowStyleSheet() + kAdditionsStyleSheet);
}

const company::CompanyMaster* TickoraWindow::companies()
{
    if (!m_companiesRead) {
        m_companiesRead = true;
        m_companies = company::CompanyMaster::load(m_companiesPath);
        if (!m_companies)
            m_panel->setStatus(QStringLiteral("企業マスターを読み込めませんでした。"));
    }
    return m_companies ? &*m_companies : nullptr;
}

void TickoraWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_firstFramePainted)
        return;
    m_firstFramePainted = true;
    // Reading the master takes longer than building the whole window, and
    // reaching the system bus and loading a network backend take a while
    // too; the first frame waits for neither. (A zero timer started before
    // the frame would run before it.)
    QTimer::singleShot(0, this, [this] {
        companies();
        m_systemEvents->watch();
        emit firstFrameShown();
    });
}

void TickoraWindow::connectUnits()
{
    connect(m_header, &HeaderBar::dragDelta, m_placement, &WindowPlacement::moveBy);
    connect(m_header, &HeaderBar::dragFinished, m_placement, &WindowPlacement::finishMove);
    connect(m_header, &HeaderBar::bellClicked, this, &TickoraWindow::openNotificationsFromBell);
    connect(m_header, &HeaderBar::stashClicked, this, &TickoraWindow::stashToEdge);
    connect(m_header, &HeaderBar::hideClicked, this, &TickoraWindow::hideToTray);
    connect(m_edgeTab.get(), &EdgeTab::restoreRequested, this, &TickoraWindow::restoreFromAnywhere);

    connect(m_panel, &QuotePanel::searchRequested, this, &TickoraWindow::search);
    // A chosen suggestion is searched by its code, as if typed.
    connect(m_suggestions, &SuggestionPopup::codeChosen, this, [this](const QString& code) {
        m_panel->searchInput()->setText(code);
        search();
    });
    connect(m_panel, &QuotePanel::voteRequested, m_quotes, &market::QuoteSession::sendVote);
    connect(m_panel, &QuotePanel::newsRequested, this, &TickoraWindow::openNewsCentre);
    connect(m_panel, &QuotePanel::cardRequested, this, &TickoraWindow::openCompanyCard);
    connect(m_quotes, &market::QuoteSession::companyChanged, m_panel, &QuotePanel::showCompany);
    connect(m_quotes, &market::QuoteSession::quoteArrived, m_panel, &QuotePanel::showQuote);
    connect(m_quotes, &market::QuoteSession::quoteFailed, m_panel, &QuotePanel::showQuoteFailure);
    connect(m_quotes, &market::QuoteSession::voteSummaryArrived, m_panel,
            &QuotePanel::showVoteSummary);
    connect(m_quotes, &market::QuoteSession::voteSummaryFailed, m_panel,
            &QuotePanel::showVoteFailure);
    connect(m_quotes, &market::QuoteSession::voteSending, m_panel, &QuotePanel::showVoteSending);
    connect(m_quotes, &market::QuoteSession::voteSent, m_panel, &QuotePanel::showVoteSent);
    connect(m_quotes, &market::QuoteSession::voteSendFailed, m_panel,
            &QuotePanel::showVoteSendFailure);

    connect(m_feeds, &alerts::FeedPoller::unreadCountsChanged, this, &TickoraWindow::updateBadges);
    connect(m_feeds, &alerts::FeedPoller::irAnnounced, m_tray, [this](const alerts::IrItem& item) {
        m_tray->showBalloon({alerts::kIrBalloonTitle, alerts::irBalloonText(item),
                             QSystemTrayIcon::Warning, alerts::kIrBalloonMs});
    });
    connect(m_feeds, &alerts::FeedPoller::newsAnnounced, m_tray,
            [this](const alerts::NoticeItem& item) {
                m_tray->showBalloon({alerts::kNoticeBalloonTitle, alerts::noticeBalloonText(item),
                                     QSystemTrayIcon::Information, alerts::kNoticeBalloonMs});
            });

    connect(m_tray, &TrayController::openRequested, this, &TickoraWindow::restoreFromAnywhere);
    connect(m_tray, &TrayController::irCentreRequested, this, &TickoraWindow::openIrCentre);
    connect(m_tray, &TrayController::newsCentreRequested, this, &TickoraWindow::openNewsCentre);
    connect(m_tray, &TrayController::quitRequested, this, &TickoraWindow::quit);
    connect(m_tray, &TrayController::refreshSecondsChosen, this,
            &TickoraWindow::chooseRefreshSeconds);

    connect(m_quotes, &market::QuoteSession::refreshArrived, m_panel,
            &QuotePanel::showRefreshedQuote);
    connect(m_quotes, &market::QuoteSession::refreshFailed, m_panel, [this] {
        m_panel->showRefreshFailure(m_clock().toLocalTime().toString(QStringLiteral("HH:mm")));
    });
    connect(m_refresher, &market::QuoteRefresher::stateChanged, m_panel,
            &QuotePanel::showMarketState);
    // Each IR poll (every five minutes) also looks at the clock, so a clock
    // that was set meanwhile costs no wake-up of its own.
    connect(m_feeds, &alerts::FeedPoller::irPollFinished, m_refresher,
            &market::QuoteRefresher::recheck);
    connect(m_panel, &QuotePanel::watchToggled, this,
            [this] { m_watch->toggle(m_quotes->code()); });
    connect(m_quotes, &market::QuoteSession::companyChanged, this, &TickoraWindow::showWatchState);
    connect(m_watch, &WatchlistController::listChanged, this, [this] {
        showWatchState();
        // The window follows the watchlist's height once the layout has
        // taken it in; the placement keeps it on screen.
        QTimer::singleShot(0, this, [this] { adjustSize(); });
    });
    connect(m_watch, &WatchlistController::companyChosen, this, [this](const QString& code) {
        m_panel->setSearchText(code);
        search();
    });
    connect(m_watch, &WatchlistController::statusMessage, m_panel, &QuotePanel::setStatus);
    connect(m_watch, &WatchlistController::alertRaised, this, [this](const Balloon& balloon) {
        if (m_tray->hasTray())
            m_tray->showBalloon(balloon);
        else
            m_panel->setStatus(balloon.text);
    });
    connect(m_refresher, &market::QuoteRefresher::refreshDue, m_watch,
            &WatchlistController::refresh);
    connect(m_systemEvents, &SystemEvents::resumed, this, &TickoraWindow::catchUp);
    connect(m_systemEvents, &SystemEvents::networkReachable, this, &TickoraWindow::catchUp);

#if QT_CONFIG(sessionmanager)
    // At log-off and shutdown the system asks the session to save its data
    // and then ends the process. The window refuses ordinary close requests,
    // so it ends here the way the tray's quit entry does, without asking.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { quit(); });
#endif
}

void TickoraWindow::buildWatchlist(const WindowOptions& options)
{
    const auto companyOf = [this](const QString& code) -> const company::Company* {
        const company::CompanyMaster* master = companies();
        return master ? master->byCode(code) : nullptr;
    };
    m_watch = new WatchlistController(
        *m_network, *m_settings,
        [companyOf](const QString& code) {
            const company::Company* c = companyOf(code);
            return c ? c->name : QString();
        },
        [companyOf](const QString& code) {
            if (const company::Company* c = companyOf(code))
                return market::quoteSymbol(*c);
            company::Company unlisted;
            unlisted.code = code;
            return market::quoteSymbol(unlisted);
        },
        m_panel, this);
    m_watch->setRequestLimits(options.requestTimeoutMs, options.requestDeadlineMs);
    m_panel->addBelowVote(m_watch->panel());
}

void TickoraWindow::showWatchState()
{
    m_panel->setWatched(m_watch->watchlist()->contains(m_quotes->code()));
}

void TickoraWindow::setRefreshSeconds(int seconds)
{
    m_refreshSeconds = seconds;
    m_tray->setRefreshSeconds(seconds);
    m_refresher->setIntervalMs(seconds * m_refreshMsPerSecond);
}

void TickoraWindow::chooseRefreshSeconds(int seconds)
{
    setRefreshSeconds(seconds);
    m_settings->setValue(market::kRefreshSecondsKey, seconds);
    m_settings->sync();
}

void TickoraWindow::catchUp()
{
    m_refresher->recheck();
    if (m_refresher->state() == market::MarketState::Open && m_refreshSeconds > 0) {
        m_quotes->refresh();
        m_watch->refresh();
    }
    m_feeds->pollIr();
    m_feeds->pollNews();
}

void TickoraWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_tray->hasTray()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    QMenu* refresh = menu.addMenu(QStringLiteral("自動更新"));
    addRefreshChoices(*refresh, m_refreshSeconds,
                      [this](int seconds) { chooseRefreshSeconds(seconds); });
    menu.exec(event->globalPos());
}

void TickoraWindow::hideToTray()
{
    // Without a tray nothing could bring a hidden window back, so it goes
    // to the edge tab instead.
    if (!m_tray->hasTray()) {
        stashToEdge();
        return;
    }
    m_placement->save();
    m_edgeTab->hide();
    hide();
    m_tray->showBalloon({kAppShortName, QStringLiteral("タスクトレイで動作を継続します。"),
                         QSystemTrayIcon::Information, 1500});
}

void TickoraWindow::restoreFromAnywhere()
{
    m_edgeTab->hide();
    show();
    raise();
    activateWindow();
}

void TickoraWindow::stashToEdge()
{
    m_placement->stash();
}

void TickoraWindow::quit()
{
    m_quitting = true;
    m_placement->save();
    // Flushed now: at log-off the process may be ended right after this.
    m_settings->sync();
    m_edgeTab->close();
    m_tray->hideIcon();
    QCoreApplication::quit();
}

void TickoraWindow::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        event->accept();
        return;
    }
    event->ignore();
    hideToTray();
}

void TickoraWindow::search()
{
    const company::CompanyMaster* master = companies();
    if (!master) {
        m_panel->setStatus(QStringLiteral("企業マスターを読み込めないため検索できません。"));
        return;
    }
    const auto resolution = master->resolve(m_panel->searchText());
    if (!resolution.company) {
        m_panel->setStatus(resolution.message);
        return;
    }
    m_quotes->show(*resolution.company);
}

void TickoraWindow::openCompanyCard()
{
    const QString code = m_quotes->code();
    if (!code.isEmpty())
        QDesktopServices::openUrl(QUrl(market::cardUrl(code), QUrl::StrictMode));
}

void TickoraWindow::updateBadges(int ir, int news)
{
    const alerts::BadgeTexts texts = alerts::badgeTexts(ir, news);
    m_header->setBell(texts.bellText, texts.bellTooltip, texts.bellAccessibleName);
    m_edgeTab->setUnreadCount(texts.edgeTabCount);
    m_panel->setNewsButtonText(texts.newsButtonText);
    m_tray->setToolTip(texts.trayTooltip);
}

void TickoraWindow::openNotificationsFromBell()
{
    if (alerts::bellChoice(m_feeds->unreadIrCount(), m_feeds->unreadNewsCount()) ==
        alerts::Centre::News)
        openNewsCentre();
    else
        openIrCentre();
}

void TickoraWindow::openIrCentre()
{
    restoreFromAnywhere();
    QPointer<CentreDialog> dialog = new CentreDialog(alerts::kIrCentre, this);
    const QList<alerts::IrItem>& items = m_feeds->irItems();
    if (items.isEmpty()) {
        dialog->showNote(alerts::kIrCentre.emptyText);
    } else {
        QList<alerts::CardContent> cards;
        for (qsizetype i = 0; i < items.size() && i < alerts::kIrCentreMaxCards; ++i)
            cards.append(alerts::irCard(items[i]));
        dialog->showCards(cards);
    }

    // Everything listed counts as read before the user sees it.
    m_feeds->markIrRead();

    emit centreOpened(dialog);
    dialog->exec();
    delete dialog; // released once closed (a null QPointer deletes nothing)
}

void TickoraWindow::openNewsCentre()
{
    restoreFromAnywhere();
    QPointer<CentreDialog> dialog = new CentreDialog(alerts::kNewsCentre, this);
    dialog->showNote(alerts::kNewsLoadingText);

    // The reply may outlive the dialog; it then still replaces the list.
    m_feeds->fetchNewsList(dialog, [this, dialog](const QString& failure) {
        const QList<alerts::NoticeItem>& items = m_feeds->newsItems();
        if (!failure.isEmpty()) {
            dialog->showNote(alerts::kNewsFailedPrefix + failure, CentreDialog::NoteKind::Failure);
        } else if (items.isEmpty()) {
            dialog->showNote(alerts::kNewsCentre.emptyText);
        } else {
            QList<alerts::CardContent> cards;
            for (const alerts::NoticeItem& item : items)
                cards.append(alerts::newsCard(item));
            dialog->showCards(cards);
        }
    });

    emit centreOpened(dialog);
    dialog->exec();
    delete dialog;

    m_feeds->markNewsRead();
}

} // namespace tickora::shell
