#include "shell/tickora_window.h"

#include "alerts/feed_rules.h"
#include "core/app_constants.h"
#include "market/endpoints.h"
#include "market/quote.h"
#include "market/service_client.h"
#include "market/vote.h"
#include "shell/autostart_store.h"
#include "shell/centre_dialog.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/placement.h"
#include "shell/style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

namespace tickora {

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

namespace {

QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Labels show service replies, master names and stored values: never
    // let such a text be taken for markup.
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

void setAccessible(QWidget* widget, const QString& name, const QString& description)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

} // namespace

TickoraWindow::TickoraWindow(QApplication* application, const Options& options)
    : QWidget(nullptr), app(application),
      _request_timeout_ms(options.requestTimeoutMs > 0 ? options.requestTimeoutMs
                                                       : market::kTransferTimeoutMs),
      _request_deadline_ms(options.requestDeadlineMs > 0 ? options.requestDeadlineMs
                                                         : market::kRequestDeadlineMs),
      _tray_available(options.systemTrayAvailable ? options.systemTrayAvailable
                                                  : &QSystemTrayIcon::isSystemTrayAvailable)
{
    if (options.autostart) {
        _autostart = options.autostart;
    } else {
        _own_autostart = shell::makeSystemAutostartStore();
        _autostart = _own_autostart.get();
    }
    settings = new QSettings(kAppOrg, kAppName, this);
    edge_tab = std::make_unique<shell::EdgeTab>();
    connect(edge_tab.get(), &shell::EdgeTab::restoreRequested, this,
            &TickoraWindow::restore_from_edge);
    network = new QNetworkAccessManager(this);
    feed_state = std::make_unique<alerts::IdSetStore>(*settings);
    feed_state->load();

    QString error;
    const QString path = options.companiesPath.isEmpty() ? companiesPath() : options.companiesPath;
    companies = company::CompanyMaster::load(path, &error);
    if (!companies)
        master_error = error.isEmpty() ? QStringLiteral("unreadable company master") : error;

    setWindowTitle(kAppName);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(320);

    _build_widgets();
    _build_tray();
    _restore_position();

    if (!master_error.isEmpty())
        status->setText(QStringLiteral("企業マスターを読み込めませんでした。"));

#if QT_CONFIG(sessionmanager)
    // At log-off and shutdown the system asks the session to save its data
    // and then ends the process. The window refuses ordinary close requests,
    // so it ends here the way the tray's quit entry does, without asking.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { quit_app(); });
#endif

    ir_timer = new QTimer(this);
    ir_timer->setInterval(kIrPollMs);
    connect(ir_timer, &QTimer::timeout, this, &TickoraWindow::fetch_important_ir);
    notice_timer = new QTimer(this);
    notice_timer->setInterval(kNoticePollMs);
    connect(notice_timer, &QTimer::timeout, this, &TickoraWindow::fetch_notices);
    if (options.startPolling) {
        ir_timer->start();
        notice_timer->start();
        QTimer::singleShot(1200, this, &TickoraWindow::fetch_important_ir);
        QTimer::singleShot(1800, this, &TickoraWindow::fetch_notices);
    }
}

TickoraWindow::~TickoraWindow()
{
    // Replies still in flight die with the network manager below; none of
    // their handlers may run on a window that is going away.
    for (QNetworkReply* reply : network->findChildren<QNetworkReply*>())
        reply->disconnect(this);
}

void TickoraWindow::_build_widgets()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* shell = new QFrame(this);
    shell->setObjectName(QStringLiteral("shell"));
    outer->addWidget(shell);
    auto* shellLayout = new QVBoxLayout(shell);
    shellLayout->setContentsMargins(0, 0, 0, 0);
    shellLayout->setSpacing(0);

    // Header: logo, title, bell, stash and minimise.
    header = new shell::HeaderBar(shell);
    connect(header, &shell::HeaderBar::dragDelta, this, &TickoraWindow::_drag_by);
    connect(header, &shell::HeaderBar::dragFinished, this, &TickoraWindow::_drag_finished);
    shellLayout->addWidget(header);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 8, 10, 8);
    headerLayout->setSpacing(7);

    auto* logo = makeLabel(QStringLiteral("OV"), QStringLiteral("logo"), header);
    logo->setFixedSize(28, 28);
    logo->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(logo);

    auto* title = makeLabel(QStringLiteral("ORVI Tickora"), QStringLiteral("title"), header);
    QFont titleFont(QStringLiteral("Segoe UI"), 10);
    titleFont.setBold(true);
    title->setFont(titleFont);
    headerLayout->addWidget(title, 1);

    notice_button = makeButton(QStringLiteral("🔔"), QStringLiteral("headerButton"), header);
    notice_button->setFixedSize(46, 28);
    notice_button->setToolTip(QStringLiteral("重要IR"));
    setAccessible(notice_button, alerts::badgeTexts(0, 0).bellAccessibleName,
                  QStringLiteral("未読の重要IRまたはORIVEX NEWSの一覧を開きます"));
    connect(notice_button, &QPushButton::clicked, this,
            &TickoraWindow::open_notifications_from_bell);
    headerLayout->addWidget(notice_button);

    stash_button = makeButton(QStringLiteral("›"), QStringLiteral("headerButton"), header);
    stash_button->setFixedSize(30, 28);
    stash_button->setToolTip(QStringLiteral("画面右端へ収納"));
    setAccessible(stash_button, QStringLiteral("画面の端に寄せる"),
                  QStringLiteral("ウィンドウを画面右端の小さなタブにしまいます"));
    connect(stash_button, &QPushButton::clicked, this, &TickoraWindow::stash_to_edge);
    headerLayout->addWidget(stash_button);

    minimize_button = makeButton(QStringLiteral("−"), QStringLiteral("headerButton"), header);
    minimize_button->setFixedSize(30, 28);
    minimize_button->setToolTip(QStringLiteral("タスクトレイへ収納"));
    setAccessible(minimize_button, QStringLiteral("タスクトレイにしまう"),
                  QStringLiteral("ウィンドウを隠し、タスクトレイで動作を続けます"));
    connect(minimize_button, &QPushButton::clicked, this, &TickoraWindow::hide_to_tray);
    headerLayout->addWidget(minimize_button);

    // Body.
    auto* body = new QFrame(shell);
    body->setObjectName(QStringLiteral("body"));
    shellLayout->addWidget(body);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 13);
    bodyLayout->setSpacing(8);

    bodyLayout->addWidget(
        makeLabel(QStringLiteral("企業名・証券コード"), QStringLiteral("fieldLabel"), body));

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(7);
    search_input = new QLineEdit(body);
    search_input->setPlaceholderText(QStringLiteral("例: トヨタ / 7203"));
    setAccessible(search_input, QStringLiteral("企業名または証券コード"),
                  QStringLiteral("企業名か証券コードを入力し、Enterで株価を検索します"));
    connect(search_input, &QLineEdit::returnPressed, this, &TickoraWindow::search_quote);
    searchRow->addWidget(search_input, 1);
    search_button = makeButton(QStringLiteral("検索"), QStringLiteral("searchButton"), body);
    connect(search_button, &QPushButton::clicked, this, &TickoraWindow::search_quote);
    searchRow->addWidget(search_button);
    bodyLayout->addLayout(searchRow);

    status =
        makeLabel(QStringLiteral("Windows常駐版 ") + kAppVersion + QStringLiteral("｜株価＋重要IR"),
                  QStringLiteral("status"), body);
    status->setWordWrap(true);
    bodyLayout->addWidget(status);

    // Result: company row, price panel, change and update time.
    auto* result = new QFrame(body);
    result->setObjectName(QStringLiteral("result"));
    bodyLayout->addWidget(result);
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 8, 0, 0);
    resultLayout->setSpacing(6);

    auto* companyRow = new QHBoxLayout;
    company_name = makeLabel(QStringLiteral("ORVI Tickora"), QStringLiteral("companyName"), result);
    companyRow->addWidget(company_name, 1);
    company_code = makeLabel(QStringLiteral("Windows"), QStringLiteral("muted"), result);
    companyRow->addWidget(company_code);
    resultLayout->addLayout(companyRow);

    auto* priceBox = new QFrame(result);
    priceBox->setObjectName(QStringLiteral("priceBox"));
    resultLayout->addWidget(priceBox);
    auto* priceLayout = new QHBoxLayout(priceBox);
    priceLayout->setContentsMargins(10, 10, 10, 10);
    priceLayout->addWidget(makeLabel(QStringLiteral("現在値"), QString(), priceBox));
    price = makeLabel(QStringLiteral("--"), QStringLiteral("price"), priceBox);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->setAccessibleDescription(QStringLiteral("表示中の企業の現在の株価"));
    priceLayout->addWidget(price, 1);

    change = makeLabel(QStringLiteral("前日比 --"), QStringLiteral("change"), result);
    change->setAccessibleDescription(QStringLiteral("前日終値からの値動き（金額と率）"));
    resultLayout->addWidget(change);
    updated = makeLabel(QString(), QStringLiteral("updated"), result);
    resultLayout->addWidget(updated);
    _show_price(price->text(), change->text());

    // Community vote.
    auto* voteBox = new QFrame(body);
    voteBox->setObjectName(QStringLiteral("voteBox"));
    bodyLayout->addWidget(voteBox);
    auto* voteLayout = new QVBoxLayout(voteBox);
    voteLayout->setContentsMargins(10, 9, 10, 10);
    voteLayout->setSpacing(6);
    voteLayout->addWidget(
        makeLabel(QStringLiteral("みんなの評価"), QStringLiteral("voteTitle"), voteBox));
    vote_result = makeLabel(QStringLiteral("買いたい --% / 売りたい --%"),
                            QStringLiteral("voteResult"), voteBox);
    voteLayout->addWidget(vote_result);
    vote_count = makeLabel(QStringLiteral("投票数 --"), QStringLiteral("voteCount"), voteBox);
    voteLayout->addWidget(vote_count);
    auto* voteButtons = new QHBoxLayout;
    voteButtons->setSpacing(7);
    vote_buy_button =
        makeButton(QStringLiteral("買いたい"), QStringLiteral("voteBuyButton"), voteBox);
    vote_buy_button->setEnabled(false);
    connect(vote_buy_button, &QPushButton::clicked, this,
            [this] { send_vote(QStringLiteral("buy")); });
    voteButtons->addWidget(vote_buy_button, 1);
    vote_sell_button =
        makeButton(QStringLiteral("売りたい"), QStringLiteral("voteSellButton"), voteBox);
    vote_sell_button->setEnabled(false);
    connect(vote_sell_button, &QPushButton::clicked, this,
            [this] { send_vote(QStringLiteral("sell")); });
    voteButtons->addWidget(vote_sell_button, 1);
    voteLayout->addLayout(voteButtons);
    vote_status = makeLabel(QString(), QStringLiteral("voteStatus"), voteBox);
    vote_status->setWordWrap(true);
    voteLayout->addWidget(vote_status);

    // Actions.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(7);
    news_button = makeButton(QStringLiteral("ORIVEX NEWS"), QStringLiteral("newsButton"), body);
    connect(news_button, &QPushButton::clicked, this, &TickoraWindow::open_news_center);
    actions->addWidget(news_button, 1);
    card_button =
        makeButton(QStringLiteral("企業カルテを見る"), QStringLiteral("cardButton"), body);
    card_button->setEnabled(false);
    connect(card_button, &QPushButton::clicked, this, &TickoraWindow::open_company_card);
    actions->addWidget(card_button, 1);
    bodyLayout->addLayout(actions);

    setStyleSheet(shell::mainWindowStyleSheet());
}

void TickoraWindow::hide_to_tray()
{
    // Without a tray nothing could bring a hidden window back, so it goes
    // to the edge tab instead.
    if (!tray) {
        stash_to_edge();
        return;
    }
    _save_position();
    edge_tab->hide();
    hide();
    show_balloon({QStringLiteral("ORVI Tickora"),
                  QStringLiteral("タスクトレイで動作を継続します。"), QSystemTrayIcon::Information,
                  1500});
}

void TickoraWindow::restore_from_anywhere()
{
    edge_tab->hide();
    show();
    raise();
    activateWindow();
}

void TickoraWindow::quit_app()
{
    _quitting = true;
    _save_position();
    // Flushed now: at log-off the process may be ended right after this.
    settings->sync();
    edge_tab->close();
    if (tray)
        tray->hide();
    if (app)
        app->quit();
}

void TickoraWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The place was restored with the height the window had before its
    // layout ran; now that it has its real size, keep it wholly on screen.
    // Only the first time: later it comes back exactly where it was. Nothing
    // is saved: only the user's own moves are remembered.
    if (!_shown_once) {
        _shown_once = true;
        _clamp_to_visible_screen();
    }
}

void TickoraWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        _clamp_to_visible_screen();
}

void TickoraWindow::closeEvent(QCloseEvent* event)
{
    if (_quitting) {
        event->accept();
        return;
    }
    event->ignore();
    hide_to_tray();
}

void TickoraWindow::_build_tray()
{
    if (!_tray_available())
        return;
    tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    tray->setToolTip(kAppName);

    tray_menu = new QMenu(this);
    auto* open = new QAction(QStringLiteral("Tickoraを開く"), this);
    connect(open, &QAction::triggered, this, &TickoraWindow::restore_from_anywhere);
    ir_center_action = new QAction(QStringLiteral("重要IR"), this);
    connect(ir_center_action, &QAction::triggered, this, &TickoraWindow::open_ir_center);
    news_center_action = new QAction(QStringLiteral("ORIVEX NEWS"), this);
    connect(news_center_action, &QAction::triggered, this, &TickoraWindow::open_news_center);
    auto* home = new QAction(QStringLiteral("ORIVEXを開く"), this);
    connect(home, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(market::homeUrl(), QUrl::StrictMode)); });
    startup_action = new QAction(QStringLiteral("Windows起動時に自動起動"), this);
    startup_action->setCheckable(true);
    // The initial state is set before the handler is connected, so reading
    // it never writes anything.
    startup_action->setChecked(_startup_enabled());
    connect(startup_action, &QAction::toggled, this, &TickoraWindow::_set_startup_enabled);
    auto* quit = new QAction(QStringLiteral("Tickoraを終了"), this);
    connect(quit, &QAction::triggered, this, &TickoraWindow::quit_app);

    tray_menu->addAction(open);
    tray_menu->addAction(ir_center_action);
    tray_menu->addAction(news_center_action);
    tray_menu->addAction(home);
    tray_menu->addSeparator();
    tray_menu->addAction(startup_action);
    tray_menu->addSeparator();
    tray_menu->addAction(quit);
    tray->setContextMenu(tray_menu);
    connect(tray, &QSystemTrayIcon::activated, this, &TickoraWindow::_tray_activated);
    tray->show();
}

void TickoraWindow::_tray_activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        restore_from_anywhere();
}

void TickoraWindow::show_balloon(const Balloon& balloon)
{
    if (!tray)
        return;
    tray->showMessage(balloon.title, balloon.text, balloon.icon, balloon.durationMs);
    emit balloon_shown(balloon);
}

void TickoraWindow::_set_tray_tooltip(const QString& text)
{
    if (tray)
        tray->setToolTip(text);
}

QString TickoraWindow::_startup_command() const
{
    return shell::ownStartupCommand();
}

bool TickoraWindow::_startup_enabled()
{
    return _autostart && _autostart->isEnabled();
}

void TickoraWindow::_set_startup_enabled(bool enabled)
{
    if (!_autostart)
        return; // no autostart on this system: only the check mark changes
    QString error;
    if (_autostart->setEnabled(enabled, _startup_command(), &error)) {
        show_balloon({QStringLiteral("ORVI Tickora"),
                      enabled ? QStringLiteral("Windows起動時の自動起動をONにしました。")
                              : QStringLiteral("Windows起動時の自動起動をOFFにしました。"),
                      QSystemTrayIcon::Information, 2200});
    } else {
        // The check mark keeps the state the user chose.
        show_balloon({QStringLiteral("ORVI Tickora"),
                      QStringLiteral("自動起動設定を変更できませんでした。\n") + error,
                      QSystemTrayIcon::Warning, 4000});
    }
}

void TickoraWindow::fetch_important_ir()
{
    if (ir_fetch_in_progress)
        return; // the tick is dropped, not queued
    ir_fetch_in_progress = true;
    _request_ir_url(market::endpointUrl(market::kImportantIrApi), false);
}

void TickoraWindow::_request_ir_url(const QString& url, bool fallback)
{
    QNetworkReply* reply = _get(url);
    reply->setProperty(market::kIrFallbackProperty, fallback);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { _ir_finished(reply); });
}

void TickoraWindow::_ir_finished(QNetworkReply* reply)
{
    reply->deleteLater();
    const bool fallback = reply->property(market::kIrFallbackProperty).toBool();
    try {
        const market::ReplyRead read = market::readJsonReply(*reply);
        if (read.ok() && !market::checkFeedEnvelope(*read.value, market::kIrFormatError)) {
            _apply_ir_items(alerts::irItemsFromEnvelope(*read.value, fallback));
            ir_fetch_in_progress = false;
            return;
        }
    } catch (const std::exception&) {
        // handled below like any other failure of this feed
    }
    // Feed failures are never shown: the primary falls back once to the
    // news endpoint, a failed fallback waits for the next tick.
    if (!fallback)
        _request_ir_url(market::endpointUrl(market::kNoticesApi), true);
    else
        ir_fetch_in_progress = false;
}

void TickoraWindow::_apply_ir_items(const QList<alerts::IrItem>& items)
{
    ir_items = items;
    // The new IDs are stored (and flushed) before any balloon shows, so an
    // item is never announced twice, even if the program dies right after.
    const alerts::IrApplyResult applied = alerts::applyIrItems(items, *feed_state);
    for (const alerts::IrItem& item : applied.announce)
        _notify_new_ir(item);
    _update_ir_badges();
}

void TickoraWindow::_notify_new_ir(const alerts::IrItem& item)
{
    show_balloon({alerts::kIrBalloonTitle, alerts::irBalloonText(item), QSystemTrayIcon::Warning,
                  alerts::kIrBalloonMs});
}

void TickoraWindow::fetch_notices()
{
    if (notice_fetch_in_progress)
        return;
    notice_fetch_in_progress = true;
    QNetworkReply* reply = _get(market::endpointUrl(market::kNoticesApi));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { _notices_finished(reply); });
}

void TickoraWindow::_notices_finished(QNetworkReply* reply)
{
    reply->deleteLater();
    notice_fetch_in_progress = false;
    try {
        const market::ReplyRead read = market::readJsonReply(*reply);
        if (!read.ok() || market::checkFeedEnvelope(*read.value, market::kNewsFormatError))
            return; // silent; the next tick polls again
        notice_items = alerts::buildNewsList(*read.value);
        const alerts::NoticeApplyResult applied = alerts::applyNotices(notice_items, *feed_state);
        for (const alerts::NoticeItem& item : applied.announce)
            _notify_new_notice(item);
        _update_all_badges();
    } catch (const std::exception&) {
        // dropped without a message, like every failure of the poll
    }
}

void TickoraWindow::_notify_new_notice(const alerts::NoticeItem& item)
{
    if (!tray)
        return;
    show_balloon({alerts::kNoticeBalloonTitle, alerts::noticeBalloonText(item),
                  QSystemTrayIcon::Information, alerts::kNoticeBalloonMs});
}

int TickoraWindow::_unread_ir_count() const
{
    return alerts::unreadIrCount(ir_items, feed_state->readIrIds);
}

int TickoraWindow::_unread_notice_count() const
{
    return alerts::unreadNoticeCount(notice_items, feed_state->readNoticeIds);
}

void TickoraWindow::_update_all_badges()
{
    const alerts::BadgeTexts texts = alerts::badgeTexts(_unread_ir_count(), _unread_notice_count());
    notice_button->setText(texts.bellText);
    notice_button->setToolTip(texts.bellTooltip);
    notice_button->setAccessibleName(texts.bellAccessibleName);
    edge_tab->setUnreadCount(texts.edgeTabCount);
    news_button->setText(texts.newsButtonText);
    _set_tray_tooltip(texts.trayTooltip);
}

void TickoraWindow::open_notifications_from_bell()
{
    if (alerts::bellChoice(_unread_ir_count(), _unread_notice_count()) == alerts::Centre::News)
        open_news_center();
    else
        open_ir_center();
}

void TickoraWindow::open_ir_center()
{
    restore_from_anywhere();
    QPointer<shell::CentreDialog> dialog = new shell::CentreDialog(alerts::kIrCentre, this);
    if (ir_items.isEmpty())
        dialog->addNote(alerts::kIrCentre.emptyText, shell::kCentreNoteStyle);
    for (qsizetype i = 0; i < ir_items.size() && i < alerts::kIrCentreMaxCards; ++i)
        dialog->addCard(alerts::irCard(ir_items[i]));
    dialog->addStretch();

    // Everything listed counts as read before the user sees it.
    alerts::markIrRead(ir_items, *feed_state);
    _update_ir_badges();

    emit centre_opened(dialog);
    dialog->exec();
    delete dialog; // released once closed (a null QPointer deletes nothing)
}

void TickoraWindow::open_news_center()
{
    restore_from_anywhere();
    QPointer<shell::CentreDialog> dialog = new shell::CentreDialog(alerts::kNewsCentre, this);
    dialog->addNote(alerts::kNewsLoadingText, shell::kCentreNoteStyle);
    dialog->addStretch();

    // Its own request, apart from the poll: no in-flight flag, no seen IDs,
    // no baseline, no balloons. The reply may outlive the dialog; it then
    // still replaces the list and touches nothing released.
    QNetworkReply* reply = _get(market::endpointUrl(market::kNoticesApi));
    connect(reply, &QNetworkReply::finished, this, [this, reply, dialog] {
        reply->deleteLater();
        if (dialog)
            dialog->clearList();
        QString failure;
        try {
            const market::ReplyRead read = market::readJsonReply(*reply);
            if (!read.ok()) {
                failure = read.error;
            } else if (const auto bad =
                           market::checkFeedEnvelope(*read.value, market::kNewsFormatError)) {
                failure = *bad;
            } else {
                notice_items = alerts::buildNewsList(*read.value);
                if (dialog) {
                    if (notice_items.isEmpty())
                        dialog->addNote(alerts::kNewsCentre.emptyText, shell::kCentreNoteStyle);
                    for (const alerts::NoticeItem& item : qAsConst(notice_items))
                        dialog->addCard(alerts::newsCard(item));
                    dialog->addStretch();
                }
                return;
            }
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (dialog) {
            dialog->addNote(alerts::kNewsFailedPrefix + failure, shell::kCentreFailureStyle, true);
            dialog->addStretch();
        }
    });

    emit centre_opened(dialog);
    dialog->exec();
    delete dialog;

    alerts::markNoticesRead(notice_items, *feed_state);
    _update_all_badges();
}

void TickoraWindow::_drag_by(const QPoint& delta)
{
    move(pos() + delta);
}

void TickoraWindow::_drag_finished()
{
    _clamp_to_visible_screen();
    _save_position();
}

void TickoraWindow::_clamp_to_visible_screen()
{
    const QRect frame = frameGeometry();
    QScreen* target = QGuiApplication::screenAt(frame.center());
    if (!target)
        target = screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target)
        return;
    move(shell::clampToArea(frame, target->availableGeometry()));
}

void TickoraWindow::_save_position()
{
    settings->setValue(QStringLiteral("window/x"), x());
    settings->setValue(QStringLiteral("window/y"), y());
    if (QScreen* current = screen())
        settings->setValue(QStringLiteral("window/screen"), current->name());
}

void TickoraWindow::_restore_position()
{
    const QString xKey = QStringLiteral("window/x");
    const QString yKey = QStringLiteral("window/y");
    if (settings->contains(xKey) && settings->contains(yKey)) {
        const auto storedX = shell::storedCoordinate(settings->value(xKey));
        const auto storedY = shell::storedCoordinate(settings->value(yKey));
        if (storedX && storedY) {
            move(*storedX, *storedY);
            _clamp_to_visible_screen();
            return;
        }
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        move(shell::defaultPosition(primary->availableGeometry(), width()));
}

void TickoraWindow::stash_to_edge()
{
    _save_position();
    QScreen* target = screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const int preferredY = shell::stashPreferredY(y(), height(), edge_tab->height());
    hide();
    if (target)
        edge_tab->placeAtRightEdge(target->availableGeometry(), preferredY);
    edge_tab->show();
    edge_tab->raise();
}

void TickoraWindow::restore_from_edge()
{
    edge_tab->hide();
    show();
    raise();
    activateWindow();
}

void TickoraWindow::search_quote()
{
    if (!companies) {
        status->setText(QStringLiteral("企業マスターを読み込めないため検索できません。"));
        return;
    }
    const auto resolution = companies->resolve(search_input->text());
    if (!resolution.company) {
        status->setText(resolution.message);
        return;
    }
    current_company = *resolution.company;
    const QString code = current_company->displayCode();
    search_input->setText(code);
    company_name->setText(current_company->name.isEmpty() ? QStringLiteral("銘柄名未取得")
                                                          : current_company->name);
    company_code->setText(code);

    _show_price(QStringLiteral("--"), QStringLiteral("前日比 --"));
    updated->clear();
    card_button->setEnabled(false);
    vote_result->setText(QStringLiteral("買いたい --% / 売りたい --%"));
    vote_count->setText(QStringLiteral("投票数 --"));
    vote_status->setText(market::kVoteLoadingText);
    vote_buy_button->setEnabled(false);
    vote_sell_button->setEnabled(false);
    fetch_vote(code);
    status->setText(market::kQuoteLoadingText);
    search_button->setEnabled(false);

    QNetworkReply* reply = _get(market::quoteUrl(market::quoteSymbol(*current_company)));
    reply->setProperty(market::kCompanyCodeProperty, code);
    const quint64 serial = ++_quote_request_serial;
    connect(reply, &QNetworkReply::finished, this, [this, reply, serial] {
        // A reply whose search has been overtaken by a newer one is dropped
        // whole: it would show one company's price under another's name,
        // and the newer request is still pending.
        if (serial != _quote_request_serial) {
            reply->deleteLater();
            return;
        }
        _quote_finished(reply);
    });
}

void TickoraWindow::_quote_finished(QNetworkReply* reply)
{
    reply->deleteLater(); // deferred: runs after this handler
    search_button->setEnabled(true);
    QString failure;
    try {
        const market::ReplyRead read = market::readJsonReply(*reply);
        if (!read.ok()) {
            failure = read.error;
        } else {
            const market::QuoteResult quote = market::readQuote(*read.value);
            if (!quote.reading) {
                failure = quote.failure;
            } else {
                const market::QuoteDisplay shown = market::quoteDisplay(*quote.reading);
                _show_price(shown.price, shown.change);
                change->setStyleSheet(shell::changeStyle(shown.direction));
                updated->setText(shown.updated);
                status->setText(market::kQuoteDoneText);
                card_button->setEnabled(true);
                return;
            }
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    status->setText(market::kQuoteFailedPrefix + failure);
    card_button->setEnabled(current_company.has_value());
}

void TickoraWindow::open_company_card()
{
    if (!current_company)
        return;
    const QString code = current_company->displayCode();
    if (code.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl(market::cardUrl(code), QUrl::StrictMode));
}

void TickoraWindow::_show_price(const QString& priceText, const QString& changeText)
{
    price->setText(priceText);
    change->setText(changeText);
    // A screen reader says what the figure is along with the figure; the
    // change text already starts with 前日比.
    price->setAccessibleName(QStringLiteral("現在値 ") + priceText);
    change->setAccessibleName(changeText);
}

QString TickoraWindow::_current_code() const
{
    return current_company ? current_company->displayCode() : QString();
}

QNetworkReply* TickoraWindow::_get(const QString& url)
{
    return market::sendGet(*network, url, _request_timeout_ms, _request_deadline_ms);
}

void TickoraWindow::_set_vote_buttons(bool enabled)
{
    vote_buy_button->setEnabled(enabled);
    vote_sell_button->setEnabled(enabled);
}

void TickoraWindow::fetch_vote(const QString& code)
{
    const QString requested = (code.isEmpty() ? _current_code() : code).toUpper();
    if (requested.isEmpty())
        return;
    QNetworkReply* reply = _get(market::voteUrl(requested));
    reply->setProperty(market::kVoteCodeProperty, requested);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { _vote_fetch_finished(reply); });
}

void TickoraWindow::_vote_fetch_finished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QString requested = reply->property(market::kVoteCodeProperty).toString();
    QString failure;
    try {
        const market::ReplyRead read = market::readJsonReply(*reply);
        if (!read.ok()) {
            failure = read.error;
        } else {
            const market::VoteSummaryResult result = market::readVoteSummary(*read.value);
            if (!result.summary) {
                failure = result.failure;
            } else {
                vote_result->setText(market::voteResultText(*result.summary));
                vote_count->setText(market::voteCountText(*result.summary));
                vote_status->clear();
                _set_vote_buttons(!requested.isEmpty() && requested == _current_code());
                return;
            }
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    vote_status->setText(market::kVoteFetchFailedPrefix + failure);
    _set_vote_buttons(current_company.has_value());
}

void TickoraWindow::send_vote(const QString& vote)
{
    if ((vote != QLatin1String("buy") && vote != QLatin1String("sell")) || !current_company)
        return;
    const QString code = _current_code();
    if (code.isEmpty())
        return;
    _set_vote_buttons(false);
    vote_status->setText(market::kVoteSendingText);
    QNetworkReply* reply =
        market::sendPost(*network, market::endpointUrl(market::kVoteApi),
                         market::voteBody(code, vote), _request_timeout_ms, _request_deadline_ms);
    reply->setProperty(market::kVoteCodeProperty, code);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { _vote_send_finished(reply); });
}

void TickoraWindow::_vote_send_finished(QNetworkReply* reply)
{
    reply->deleteLater();
    const QString code = reply->property(market::kVoteCodeProperty).toString();
    // A reply the client cut off (too large, too slow) has no body to show,
    // so its own reason stands where the network's error text would.
    const market::VoteSendOutcome outcome =
        market::readVoteSendReply(reply->error() != QNetworkReply::NoError,
                                  market::replyErrorText(*reply), market::replyBody(*reply));
    if (outcome.ok) {
        vote_status->setText(market::kVoteSentText);
        fetch_vote(code);
    } else {
        vote_status->setText(market::kVoteSendFailedPrefix + outcome.failure);
        _set_vote_buttons(current_company.has_value());
    }
}

} // namespace tickora
