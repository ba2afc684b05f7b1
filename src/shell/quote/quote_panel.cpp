/*
 * Builds the quote widgets once and afterwards only changes their texts, colours, visibility and
 * enabled states. User actions leave as signals, and answers come back through the show functions.
 * showCompany puts the panel into its waiting state: figures pending, search, card and vote
 * buttons off. The quote and vote answers then release their own parts separately, so either may
 * come first. Status texts pass through setStatus or offerUndo, which between them decide whether
 * the undo button stays.
 */
#include "shell/quote/quote_panel.h"

#include "company/company.h"
#include "core/app_constants.h"
#include "market/vote.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickora::shell {

// The first screen: the version line, and no code yet. The program began
// on Windows and says so there; elsewhere it does not name a system.
#ifdef Q_OS_WIN
const QString QuotePanel::kStartText =
    QStringLiteral("Windows常駐版 ") + kAppVersion + QStringLiteral("｜株価＋重要IR");
const QString QuotePanel::kStartCodeText = QStringLiteral("Windows");
#else
const QString QuotePanel::kStartText =
    QStringLiteral("常駐版 ") + kAppVersion + QStringLiteral("｜株価＋重要IR");
const QString QuotePanel::kStartCodeText;
#endif

// Layout order here is the order on screen. setWatched and showPrice are already called during
// construction, so the widgets they touch have to exist by then. The widgets belong to Qt's parent
// chain, which is why the raw pointers are not deleted in this class.
QuotePanel::QuotePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("body"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 13);
    layout->setSpacing(8);

    layout->addWidget(
        makeLabel(QStringLiteral("企業名・証券コード"), QStringLiteral("fieldLabel"), this));

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(7);
    m_searchInput = new QLineEdit(this);
    m_searchInput->setPlaceholderText(QStringLiteral("例: トヨタ / 7203"));
    setAccessible(m_searchInput, QStringLiteral("企業名または証券コード"),
                  QStringLiteral("企業名か証券コードを入力し、Enterで株価を検索します"));
    connect(m_searchInput, &QLineEdit::returnPressed, this, &QuotePanel::searchRequested);
    // Escape clears the field (an open suggestion list takes it first).
    m_searchInput->installEventFilter(this);
    // The stretch of 1 gives the field the row's spare width; the button keeps its own size.
    searchRow->addWidget(m_searchInput, 1);
    m_searchButton = makeButton(QStringLiteral("検索"), QStringLiteral("searchButton"), this);
    connect(m_searchButton, &QPushButton::clicked, this, &QuotePanel::searchRequested);
    searchRow->addWidget(m_searchButton);
    layout->addLayout(searchRow);

    // The status line, and beside it for a few seconds after a removal the
    // way back.
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    m_status = makeLabel(kStartText, QStringLiteral("status"), this);
    m_status->setWordWrap(true);
    statusRow->addWidget(m_status, 1);
    m_undoButton = makeButton(QStringLiteral("元に戻す"), QStringLiteral("undoButton"), this);
    setAccessible(m_undoButton, QStringLiteral("元に戻す"),
                  QStringLiteral("ウォッチリストから外した企業を元の場所に戻します"));
    m_undoButton->hide();
    // The offer is withdrawn before the signal goes out. A receiver may answer by setting a status
    // or making a new offer, and hiding afterwards would wipe that new offer away.
    connect(m_undoButton, &QPushButton::clicked, this, [this] {
        hideUndo();
        emit undoRequested();
    });
    // Aligned to the top, the button stays level with the first line when the status text wraps.
    statusRow->addWidget(m_undoButton, 0, Qt::AlignTop);
    layout->addLayout(statusRow);
    m_undoTimer.setSingleShot(true);
    // When the time runs out only the button goes; the status text stays.
    connect(&m_undoTimer, &QTimer::timeout, this, &QuotePanel::hideUndo);

    // Result: company row, price panel, change and update time.
    auto* result = new QFrame(this);
    result->setObjectName(QStringLiteral("result"));
    layout->addWidget(result);
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 8, 0, 0);
    resultLayout->setSpacing(6);

    auto* companyRow = new QHBoxLayout;
    m_companyName = makeElidedLabel(kAppShortName, QStringLiteral("companyName"), result);
    companyRow->addWidget(m_companyName, 1);
    m_watchButton = makeButton(QStringLiteral("☆"), QStringLiteral("watchButton"), result);
    m_watchButton->setFlat(true);
    m_watchButton->setFixedSize(26, 24);
    // Stays off until showCompany brings a company with a code.
    m_watchButton->setEnabled(false);
    // The mark is already "☆"; this call gives the button its spoken name and hint as well.
    setWatched(false);
    connect(m_watchButton, &QPushButton::clicked, this, &QuotePanel::watchToggled);
    companyRow->addWidget(m_watchButton);
    m_companyCode = makeLabel(kStartCodeText, QStringLiteral("muted"), result);
    companyRow->addWidget(m_companyCode);
    resultLayout->addLayout(companyRow);

    auto* priceBox = new QFrame(result);
    priceBox->setObjectName(QStringLiteral("priceBox"));
    resultLayout->addWidget(priceBox);
    auto* priceLayout = new QHBoxLayout(priceBox);
    priceLayout->setContentsMargins(10, 10, 10, 10);
    priceLayout->addWidget(makeLabel(QStringLiteral("現在値"), QString(), priceBox));
    m_price = makeLabel(QString(), QStringLiteral("price"), priceBox);
    m_price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_price->setAccessibleDescription(QStringLiteral("表示中の企業の現在の株価"));
    priceLayout->addWidget(m_price, 1);

    m_change = makeLabel(QString(), QStringLiteral("change"), result);
    m_change->setAccessibleDescription(QStringLiteral("前日終値からの値動き（金額と率）"));
    // The change line keeps room at its right end for the day chart's
    // toggle, so a folded chart takes no line of its own.
    m_changeRow = new QHBoxLayout;
    m_changeRow->setSpacing(8);
    m_changeRow->addWidget(m_change, 1);
    resultLayout->addLayout(m_changeRow);
    // The update line: the quote's time, a refresh failure when there is
    // one, and the market's state at the right.
    auto* updateRow = new QHBoxLayout;
    updateRow->setSpacing(8);
    m_updated = makeLabel(QString(), QStringLiteral("updated"), result);
    updateRow->addWidget(m_updated);
    // The stretch between the two labels pushes the market's state to the right edge.
    updateRow->addStretch(1);
    m_marketState = makeLabel(QString(), QStringLiteral("marketState"), result);
    m_marketState->setAccessibleDescription(QStringLiteral("東京証券取引所の取引状況"));
    updateRow->addWidget(m_marketState);
    resultLayout->addLayout(updateRow);
    // A failed refresh gets a line of its own under the time: beside it,
    // a long time and the market's state would not leave it room.
    m_refreshFailure = makeLabel(QString(), QStringLiteral("refreshFailure"), result);
    // A hidden widget takes no room in a layout, so the line costs height only while a failure
    // shows.
    m_refreshFailure->hide();
    resultLayout->addWidget(m_refreshFailure);
    // Kept for addDayChart, which appends to it; the chart therefore lands below the refresh
    // failure line.
    m_resultLayout = resultLayout;
    // Comes after both m_price and m_change are made, since showPrice writes to each of them.
    showPrice(market::kPricePendingText, market::kChangePendingText);

    // Community vote.
    auto* voteBox = new QFrame(this);
    voteBox->setObjectName(QStringLiteral("voteBox"));
    layout->addWidget(voteBox);
    auto* voteLayout = new QVBoxLayout(voteBox);
    voteLayout->setContentsMargins(10, 9, 10, 10);
    voteLayout->setSpacing(6);
    voteLayout->addWidget(
        makeLabel(QStringLiteral("みんなの評価"), QStringLiteral("voteTitle"), voteBox));
    m_voteResult = makeLabel(market::kVoteResultEmptyText, QStringLiteral("voteResult"), voteBox);
    voteLayout->addWidget(m_voteResult);
    m_voteCount = makeLabel(market::kVoteCountEmptyText, QStringLiteral("voteCount"), voteBox);
    voteLayout->addWidget(m_voteCount);
    auto* voteButtons = new QHBoxLayout;
    voteButtons->setSpacing(7);
    m_voteBuy = makeButton(QStringLiteral("買いたい"), QStringLiteral("voteBuyButton"), voteBox);
    m_voteBuy->setEnabled(false);
    // clicked does not say which vote was meant, so each button's lambda adds its own value to the
    // shared signal.
    connect(m_voteBuy, &QPushButton::clicked, this,
            [this] { emit voteRequested(market::kVoteBuy); });
    voteButtons->addWidget(m_voteBuy, 1);
    m_voteSell = makeButton(QStringLiteral("売りたい"), QStringLiteral("voteSellButton"), voteBox);
    m_voteSell->setEnabled(false);
    connect(m_voteSell, &QPushButton::clicked, this,
            [this] { emit voteRequested(market::kVoteSell); });
    voteButtons->addWidget(m_voteSell, 1);
    voteLayout->addLayout(voteButtons);
    // Buttons that are disabled while their request runs take the keyboard
    // only by Tab: a clicked one that took it would hand it on as it goes
    // grey, and the window's body would scroll to wherever it landed.
    for (QPushButton* button : {m_searchButton, m_voteBuy, m_voteSell})
        button->setFocusPolicy(Qt::TabFocus);
    m_voteStatus = makeLabel(QString(), QStringLiteral("voteStatus"), voteBox);
    m_voteStatus->setWordWrap(true);
    m_voteStatus->hide(); // takes room only when it says something
    voteLayout->addWidget(m_voteStatus);

    // Actions.
    m_belowVoteIndex = layout->count();
    auto* actions = new QHBoxLayout;
    actions->setSpacing(7);
    m_newsButton = makeButton(QStringLiteral("ORIVEX NEWS"), QStringLiteral("newsButton"), this);
    connect(m_newsButton, &QPushButton::clicked, this, &QuotePanel::newsRequested);
    // The news button carries the unread count: it gets the wider half.
    actions->addWidget(m_newsButton, 4);
    m_cardButton =
        makeButton(QStringLiteral("企業カルテを見る"), QStringLiteral("cardButton"), this);
    // Off until the first quote answer, good or bad, for a company.
    m_cardButton->setEnabled(false);
    connect(m_cardButton, &QPushButton::clicked, this, &QuotePanel::cardRequested);
    // The stretches share the width 4 to 3: of 343 pixels, 196 go to the news button and 147 to
    // this one, as long as both texts fit.
    actions->addWidget(m_cardButton, 3);
    layout->addLayout(actions);
    m_actions = actions;
}

QString QuotePanel::searchText() const
{
    return m_searchInput->text();
}

// QLineEdit reports this through textChanged but not textEdited, so a listener can tell it from
// typing.
void QuotePanel::setSearchText(const QString& text)
{
    m_searchInput->setText(text);
}

// The event type is checked before the cast, as only key events may be read as QKeyEvent. Escape
// with a modifier such as Shift passes through. Returning true ends the event here, so neither the
// field nor a parent widget sees that Escape.
bool QuotePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchInput && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        m_searchInput->clear();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Withdraws a pending undo, so the button never stands beside a text it does not belong to. The
// signal comes last, when the label already holds the new text.
void QuotePanel::setStatus(const QString& text)
{
    hideUndo();
    m_status->setText(text);
    emit statusShown();
}

// Sets the label directly, because setStatus would take the button away again. Starting a running
// timer restarts it, so each offer gets its full time: one made at 0 s and another at 5 s leave
// the button up until 13 s.
void QuotePanel::offerUndo(const QString& text)
{
    m_status->setText(text);
    m_undoButton->show();
    m_undoTimer.start(kUndoMs);
    emit statusShown();
}

// Shared by the timer, the click and setStatus. Stopping an idle timer and hiding a hidden button
// do nothing, so it can be called at any time.
void QuotePanel::hideUndo()
{
    m_undoTimer.stop();
    m_undoButton->hide();
}

// The constructor stores the index when the layout holds five items: field label, search row,
// status row, result and vote box. The first widget goes in at 5 and pushes the buttons' row to 6,
// the second goes in at 6, and so widgets appear in the order they were added. The cast holds
// because the constructor installed a QVBoxLayout. An insertion above that point by other means
// would make the index stale.
void QuotePanel::addBelowVote(QWidget* widget)
{
    static_cast<QVBoxLayout*>(layout())->insertWidget(m_belowVoteIndex++, widget);
}

// Adding to these layouts makes the result frame the parent of both widgets, so from here on Qt
// deletes them with the panel.
void QuotePanel::addDayChart(QWidget* chart, QWidget* toggle)
{
    m_changeRow->addWidget(toggle, 0, Qt::AlignVCenter);
    m_resultLayout->addWidget(chart);
}

// This is the height the row asks for, not the one it was given, so it can be used before the
// panel has been laid out.
int QuotePanel::actionsHeight() const
{
    return m_actions->sizeHint().height();
}

// The mark shows the state, while the spoken name says what a click will do: "★" is read as
// removing from the watchlist. It only changes the look; the watchlist itself is not touched.
void QuotePanel::setWatched(bool watched)
{
    m_watchButton->setText(watched ? QStringLiteral("★") : QStringLiteral("☆"));
    setAccessible(m_watchButton,
                  watched ? QStringLiteral("ウォッチリストから外す")
                          : QStringLiteral("ウォッチリストに追加"),
                  QStringLiteral("表示中の企業をウォッチリストに出し入れします"));
}

void QuotePanel::setNewsButtonText(const QString& text)
{
    m_newsButton->setText(text);
}

// Clears what belonged to the last company before any answer for the new one arrives, so old
// figures never stand under a new name. Each part switched off here is switched on by a later
// call: search and card by showQuote or showQuoteFailure, the vote buttons by a vote answer.
void QuotePanel::showCompany(const company::Company& company)
{
    const QString code = company.displayCode();
    // The typed text gives way to the code, so a search for a name leaves the company's code in
    // the field.
    m_searchInput->setText(code);
    m_companyName->setText(company.name.isEmpty() ? QStringLiteral("銘柄名未取得") : company.name);
    m_companyCode->setText(code);
    // Without a code there is nothing to put on the watchlist, so the star stays off.
    m_watchButton->setEnabled(!code.isEmpty());

    showPrice(market::kPricePendingText, market::kChangePendingText);
    // The last company's colour goes with its figures.
    colourByDirection(m_change, std::nullopt);
    m_updated->clear();
    clearRefreshFailure();
    m_cardButton->setEnabled(false);
    m_voteResult->setText(market::kVoteResultEmptyText);
    m_voteCount->setText(market::kVoteCountEmptyText);
    setVoteStatus(market::kVoteLoadingText);
    setVoteButtons(false);
    // Going through setStatus also ends an undo offer still on show.
    setStatus(market::kQuoteLoadingText);
    m_searchButton->setEnabled(false);
}

// Ends the waiting state that showCompany began. The vote area is left alone, as its answer comes
// separately.
void QuotePanel::showQuote(const market::QuoteDisplay& shown)
{
    m_searchButton->setEnabled(true);
    showPrice(shown.price, shown.change);
    colourByDirection(m_change, shown.direction);
    m_updated->setText(shown.updated);
    clearRefreshFailure();
    setStatus(market::kQuoteDoneText);
    m_cardButton->setEnabled(true);
}

// The price and change are not touched, so after showCompany they keep their pending texts while
// the status line gives the reason.
void QuotePanel::showQuoteFailure(const QString& reason)
{
    m_searchButton->setEnabled(true);
    setStatus(market::kQuoteFailedPrefix + reason);
    // A company is on show: its card page opens even without a price.
    m_cardButton->setEnabled(true);
}

// Leaves the status line alone: setStatus would withdraw an undo offer the user may still want,
// and a refresh can come at any moment.
void QuotePanel::showRefreshedQuote(const market::QuoteDisplay& shown)
{
    showPrice(shown.price, shown.change);
    colourByDirection(m_change, shown.direction);
    m_updated->setText(shown.updated);
    clearRefreshFailure();
}

// The update line keeps the time of the last good quote, and this line adds when the refresh
// failed, as in "（自動更新に失敗 10:05）".
void QuotePanel::showRefreshFailure(const QString& timeText)
{
    m_refreshFailure->setText(QStringLiteral("（自動更新に失敗 %1）").arg(timeText));
    m_refreshFailure->show();
}

void QuotePanel::clearRefreshFailure()
{
    m_refreshFailure->clear();
    m_refreshFailure->hide();
}

// The visible text is the state alone; the spoken name puts "市場" before it, since a screen reader
// user does not see where the label stands.
void QuotePanel::showMarketState(market::MarketState state)
{
    const QString text = market::marketStateText(state);
    m_marketState->setText(text);
    m_marketState->setAccessibleName(QStringLiteral("市場 ") + text);
}

void QuotePanel::showVoteSummary(const QString& result, const QString& count, bool votingOpen)
{
    m_voteResult->setText(result);
    m_voteCount->setText(count);
    // An empty text hides the status line, which removes the loading or sent message.
    setVoteStatus(QString());
    setVoteButtons(votingOpen);
}

// The result and count keep what they last showed, which right after showCompany is the empty
// texts.
void QuotePanel::showVoteFailure(const QString& reason, bool votingOpen)
{
    setVoteStatus(market::kVoteFetchFailedPrefix + reason);
    setVoteButtons(votingOpen);
}

// Both buttons go off while a vote is under way, so a second click cannot send another.
void QuotePanel::showVoteSending()
{
    setVoteButtons(false);
    setVoteStatus(market::kVoteSendingText);
}

// The buttons are left as they are: off since showVoteSending, until a summary or a failure sets
// them again.
void QuotePanel::showVoteSent()
{
    setVoteStatus(market::kVoteSentText);
}

// With voting still open the buttons come back, so the user can try again.
void QuotePanel::showVoteSendFailure(const QString& reason, bool votingOpen)
{
    setVoteStatus(market::kVoteSendFailedPrefix + reason);
    setVoteButtons(votingOpen);
}

// The visible and the spoken texts are set together here; setting a label directly would leave a
// screen reader with the old figure.
void QuotePanel::showPrice(const QString& price, const QString& change)
{
    m_price->setText(price);
    m_change->setText(change);
    // A screen reader says what the figure is along with the figure; the
    // change text already starts with 前日比.
    m_price->setAccessibleName(QStringLiteral("現在値 ") + price);
    m_change->setAccessibleName(change);
}

// Text and visibility change together, so an empty line never takes up room in the vote box.
void QuotePanel::setVoteStatus(const QString& text)
{
    m_voteStatus->setText(text);
    m_voteStatus->setVisible(!text.isEmpty());
}

void QuotePanel::setVoteButtons(bool enabled)
{
    m_voteBuy->setEnabled(enabled);
    m_voteSell->setEnabled(enabled);
}

} // namespace tickora::shell
