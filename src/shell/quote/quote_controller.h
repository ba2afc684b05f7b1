#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

namespace tickora::company {
class CompanyCatalog;
}
namespace tickora::market {
class QuoteSession;
}
namespace tickora::watchlist {
class Watchlist;
}

namespace tickora::shell {

class PageOpener;
class QuotePanel;
class SuggestionPopup;

// Between the company on show and the quote panel: a search (typed, or a
// suggestion chosen) resolves the text and shows that company, or says why
// not with the suggestions open under the message; the session's quote,
// refreshes and votes go to the panel, the panel's vote and card requests
// to the session and the browser. The star says whether the company on
// show is on the watchlist, and a click on it asks to add or remove it.
// A master that cannot be read is said on the status line.
class QuoteController : public QObject {
    Q_OBJECT
public:
    // None is owned; all must outlive the controller. `clock` gives the
    // current time in UTC; a failed refresh is dated by it, in Tokyo time.
    QuoteController(market::QuoteSession& session, company::CompanyCatalog& companies,
                    const watchlist::Watchlist& watchlist, QuotePanel& panel,
                    SuggestionPopup& suggestions, PageOpener& pages,
                    std::function<QDateTime()> clock, QObject* parent = nullptr);

    // Searches `code` as if typed in the search field.
    void searchCode(const QString& code);
    // Resolves the search field's text and shows that company.
    void search();
    // The star follows the watchlist.
    void showWatchState();

signals:
    // The star was clicked for the company on show (`code`).
    void watchToggled(const QString& code);

private:
    market::QuoteSession& m_session;
    company::CompanyCatalog& m_companies;
    const watchlist::Watchlist& m_watchlist;
    QuotePanel& m_panel;
    SuggestionPopup& m_suggestions;
    PageOpener& m_pages;
    std::function<QDateTime()> m_clock;
};

} // namespace tickora::shell
