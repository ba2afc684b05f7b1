#pragma once

#include "market/exchange_calendar.h"
#include "market/quote.h"

#include <QFrame>
#include <QTimer>

class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tickora::company {
struct Company;
}

namespace tickora::shell {

// The body of the window: the search field, the status line, the company
// with its price, change and update time, the community vote, and the news
// and company-card buttons. It shows what it is told and reports what the
// user asks for; the requests themselves are someone else's.
class QuotePanel : public QFrame {
    Q_OBJECT
public:
    explicit QuotePanel(QWidget* parent = nullptr);

    // The status line and the code label before the first search.
    static const QString kStartText;
    static const QString kStartCodeText;
    // How long "元に戻す" stays beside the status line.
    static constexpr int kUndoMs = 8000;

    QString searchText() const;
    void setSearchText(const QString& text);
    void setStatus(const QString& text);
    // Puts `text` in the status line with "元に戻す" beside it for a few
    // seconds; any later status takes it away.
    void offerUndo(const QString& text);
    void setNewsButtonText(const QString& text);
    // Puts `widget` below the vote box, above the news and card buttons.
    void addBelowVote(QWidget* widget);
    // The day chart goes under the update line, its toggle at the right end
    // of the change line.
    void addDayChart(QWidget* chart, QWidget* toggle);
    // The height of the news and card buttons' row.
    int actionsHeight() const;

    // A company has become the one on show: its name and code, and the
    // result and vote areas reset while its requests are on their way.
    void showCompany(const company::Company& company);
    void showQuote(const market::QuoteDisplay& shown);
    void showQuoteFailure(const QString& reason);
    // A quiet refresh: the figures change, nothing else does, and an
    // earlier refresh failure is cleared.
    void showRefreshedQuote(const market::QuoteDisplay& shown);
    // A failed refresh keeps the figures; a grey "（自動更新に失敗 HH:MM）"
    // shows under the update line.
    void showRefreshFailure(const QString& timeText);
    void showMarketState(market::MarketState state);
    void showVoteSummary(const QString& result, const QString& count, bool votingOpen);
    void showVoteFailure(const QString& reason, bool votingOpen);
    void showVoteSending();
    void showVoteSent();
    void showVoteSendFailure(const QString& reason, bool votingOpen);

    QLineEdit* searchInput() const { return m_searchInput; }
    QPushButton* searchButton() const { return m_searchButton; }
    QLabel* status() const { return m_status; }
    QPushButton* undoButton() const { return m_undoButton; }
    QLabel* companyName() const { return m_companyName; }
    // "☆" when the company on show is not on the watchlist, "★" when it
    // is; disabled while no company is on show.
    QPushButton* watchButton() const { return m_watchButton; }
    void setWatched(bool watched);
    QLabel* companyCode() const { return m_companyCode; }
    QLabel* price() const { return m_price; }
    QLabel* change() const { return m_change; }
    QLabel* updated() const { return m_updated; }
    QLabel* refreshFailure() const { return m_refreshFailure; }
    QLabel* marketState() const { return m_marketState; }
    QLabel* voteResult() const { return m_voteResult; }
    QLabel* voteCount() const { return m_voteCount; }
    QPushButton* voteBuyButton() const { return m_voteBuy; }
    QPushButton* voteSellButton() const { return m_voteSell; }
    QLabel* voteStatus() const { return m_voteStatus; }
    QPushButton* newsButton() const { return m_newsButton; }
    QPushButton* cardButton() const { return m_cardButton; }

signals:
    void searchRequested();
    void voteRequested(const QString& vote);
    void newsRequested();
    void cardRequested();
    void watchToggled();
    void undoRequested();
    // The status line was given a text (with or without "元に戻す").
    void statusShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPrice(const QString& price, const QString& change);
    void clearRefreshFailure();
    void hideUndo();
    void setVoteButtons(bool enabled);
    void setVoteStatus(const QString& text);

    QLineEdit* m_searchInput = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_undoButton = nullptr;
    QTimer m_undoTimer;
    QLabel* m_companyName = nullptr;
    QPushButton* m_watchButton = nullptr;
    QLabel* m_companyCode = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_change = nullptr;
    QLabel* m_updated = nullptr;
    QLabel* m_refreshFailure = nullptr;
    QLabel* m_marketState = nullptr;
    QLabel* m_voteResult = nullptr;
    QLabel* m_voteCount = nullptr;
    QPushButton* m_voteBuy = nullptr;
    QPushButton* m_voteSell = nullptr;
    QLabel* m_voteStatus = nullptr;
    QPushButton* m_newsButton = nullptr;
    QPushButton* m_cardButton = nullptr;
    QLayout* m_actions = nullptr;
    int m_belowVoteIndex = 0;
    QHBoxLayout* m_changeRow = nullptr;
    QVBoxLayout* m_resultLayout = nullptr;
};

} // namespace tickora::shell
