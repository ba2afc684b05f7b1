/*
 * Connects the quote panel, the suggestion list and the session, and holds no quote state of its
 * own. A search reads the panel's text, resolves it against the catalog and hands the company to
 * the session; the session's signals then fill the panel. The code is read from the session
 * whenever it is needed, so the star and the card page follow the company on show.
 */
#include "shell/quote/quote_controller.h"

#include "company/company_catalog.h"
#include "market/endpoints.h"
#include "market/exchange_calendar.h"
#include "market/quote_session.h"
#include "shell/common/page_opener.h"
#include "shell/quote/quote_panel.h"
#include "shell/quote/suggestion_popup.h"
#include "watchlist/watchlist.h"

#include <QLabel>
#include <QUrl>

namespace tickora::shell {

QuoteController::QuoteController(market::QuoteSession& session, company::CompanyCatalog& companies,
                                 const watchlist::Watchlist& watchlist, QuotePanel& panel,
                                 SuggestionPopup& suggestions, PageOpener& pages,
                                 std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), m_session(session), m_companies(companies), m_watchlist(watchlist),
      m_panel(panel), m_suggestions(suggestions), m_pages(pages), m_clock(std::move(clock))
{
    // A failure to read the master is said before anything asks for it:
    // a non-empty watchlist asks for its names right away.
    connect(&m_companies, &company::CompanyCatalog::loadFailed, &m_panel,
            [this] { m_panel.setStatus(company::CompanyCatalog::kUnreadableText); });
    connect(&m_panel, &QuotePanel::searchRequested, this, &QuoteController::search);
    // A chosen suggestion is searched by its code, as if typed.
    connect(&m_suggestions, &SuggestionPopup::codeChosen, this, &QuoteController::searchCode);
    // The code is read at the click, not when connecting, so the page belongs to the company then
    // on show; with no code nothing opens. StrictMode makes a malformed address an invalid QUrl
    // instead of having Qt repair it.
    connect(&m_panel, &QuotePanel::cardRequested, this, [this] {
        const QString code = m_session.code();
        if (!code.isEmpty())
            m_pages.open(QUrl(market::cardUrl(code), QUrl::StrictMode));
    });

    connect(&m_panel, &QuotePanel::voteRequested, &m_session, &market::QuoteSession::sendVote);
    connect(&m_session, &market::QuoteSession::companyChanged, &m_panel, &QuotePanel::showCompany);
    connect(&m_session, &market::QuoteSession::quoteArrived, &m_panel, &QuotePanel::showQuote);
    connect(&m_session, &market::QuoteSession::quoteFailed, &m_panel,
            &QuotePanel::showQuoteFailure);
    connect(&m_session, &market::QuoteSession::refreshArrived, &m_panel,
            &QuotePanel::showRefreshedQuote);
    // The clock is read as the failure arrives: 01:05 in UTC shows as 10:05.
    connect(&m_session, &market::QuoteSession::refreshFailed, &m_panel, [this] {
        m_panel.showRefreshFailure(market::tokyoTime(m_clock()).toString(QStringLiteral("HH:mm")));
    });
    connect(&m_session, &market::QuoteSession::voteSummaryArrived, &m_panel,
            &QuotePanel::showVoteSummary);
    connect(&m_session, &market::QuoteSession::voteSummaryFailed, &m_panel,
            &QuotePanel::showVoteFailure);
    connect(&m_session, &market::QuoteSession::voteSending, &m_panel, &QuotePanel::showVoteSending);
    connect(&m_session, &market::QuoteSession::voteSent, &m_panel, &QuotePanel::showVoteSent);
    connect(&m_session, &market::QuoteSession::voteSendFailed, &m_panel,
            &QuotePanel::showVoteSendFailure);

    // The panel's showCompany enables the star but leaves its mark alone, so this second slot sets
    // the mark.
    connect(&m_session, &market::QuoteSession::companyChanged, this,
            &QuoteController::showWatchState);
    connect(&m_panel, &QuotePanel::watchToggled, this,
            [this] { emit watchToggled(m_session.code()); });
}

// Nothing here listens to the watchlist: whoever changes it has to call this, or the star keeps
// its old mark.
void QuoteController::showWatchState()
{
    m_panel.setWatched(m_watchlist.contains(m_session.code()));
}

void QuoteController::searchCode(const QString& code)
{
    // The field is filled first because search() takes its text from there.
    m_panel.setSearchText(code);
    search();
}

void QuoteController::search()
{
    const auto resolution = m_companies.resolve(m_panel.searchText());
    if (!resolution.company) {
        // The session is not touched on this path, so the company on show and its figures stay.
        m_panel.setStatus(resolution.message);
        // What the text may have meant stays a click away, under the
        // message.
        m_suggestions.reopen(m_panel.status());
        return;
    }
    // When companyChanged follows, the panel replaces the typed text with the company's display
    // code.
    m_session.show(*resolution.company);
}

} // namespace tickora::shell
