/*
 * Keeps one company on show and turns the service's replies about it into signals: its quote, its
 * vote summary and a one-line glance text. Showing a company asks for quote and summary together;
 * later refreshes ask for the quote alone. Both kinds of quote request go through one
 * serial-numbered path, so an answer overtaken by a newer request is dropped, while summaries are
 * matched by company code instead.
 */
#include "market/quote_session.h"

#include "company/company_master.h"
#include "market/service_client.h"
#include "market/vote.h"

#include <QSettings>

namespace tickora::market {

namespace {

// The code of the company on show, so that a restart shows it again.
const QString kLastCodeKey = QStringLiteral("quote/last_code");

} // namespace

QuoteSession::QuoteSession(ServiceClient& client, QObject* parent)
    : QObject(parent), m_client(client)
{
    // A new company or a failed quote leaves the name alone in the glance. A failed refresh is not
    // connected here, so the glance then keeps its last figures.
    connect(this, &QuoteSession::companyChanged, this, [this] { showGlance(nullptr); });
    connect(this, &QuoteSession::quoteFailed, this, [this] { showGlance(nullptr); });
    for (const auto arrived : {&QuoteSession::quoteArrived, &QuoteSession::refreshArrived})
        connect(this, arrived, this, [this](const QuoteDisplay& shown) { showGlance(&shown); });
}

void QuoteSession::showGlance(const QuoteDisplay* shown)
{
    const QString name = m_company ? m_company->name : QString();
    emit glanceChanged(name.isEmpty() ? QString() : glanceText(name, shown));
}

// Call this before showLast(), which finds no code without the settings, and before the first
// show(), whose company would otherwise not be stored. The settings are held by pointer and must
// stay alive while companies can change.
void QuoteSession::keepLastIn(QSettings& settings)
{
    m_settings = &settings;
    connect(this, &QuoteSession::companyChanged, this, [this](const company::Company& company) {
        m_settings->setValue(kLastCodeKey, company.displayCode());
    });
}

void QuoteSession::showLast(const company::CompanyMaster* master)
{
    const QString lastCode = m_settings ? m_settings->value(kLastCodeKey).toString() : QString();
    const company::Company* last =
        master && !lastCode.isEmpty() ? master->byCode(lastCode) : nullptr;
    // A company already on show wins over the stored one.
    if (last && !m_company)
        show(*last);
}

QString QuoteSession::code() const
{
    return m_company ? m_company->displayCode() : QString();
}

void QuoteSession::show(const company::Company& company)
{
    m_company = company;
    m_quoteFailed = false;
    m_voteFailed = false;
    emit companyChanged(company);
    fetchVote(code());

    // Set until this company's own quote is answered; an answer overtaken by another show() leaves
    // it set for the newer request.
    m_quotePending = true;
    requestQuote(
        [this](const std::optional<QuoteDisplay>& shown, const QString& failure) {
            m_quotePending = false;
            m_quoteFailed = !shown;
            if (shown)
                emit quoteArrived(*shown);
            else
                emit quoteFailed(failure);
        },
        [] {});
}

bool QuoteSession::refresh()
{
    // A refresh sent while the company's first quote is pending would take a newer serial, so that
    // quote would be dropped and m_quotePending never cleared.
    if (!m_company || m_quotePending || m_refreshInFlight)
        return false;
    m_refreshInFlight = true;
    requestQuote(
        [this](const std::optional<QuoteDisplay>& shown, const QString& failure) {
            if (!shown) {
                emit refreshFailed(failure);
                return;
            }
            if (!m_quoteFailed) {
                emit refreshArrived(*shown);
                return;
            }
            // The service is back after the company's quote had failed: the
            // screen heals as if that quote had come, and a summary that
            // failed with it is asked for once more.
            m_quoteFailed = false;
            emit quoteArrived(*shown);
            if (m_voteFailed)
                fetchVote(code());
        },
        [this] { m_refreshInFlight = false; });
    return true;
}

// Needs a company on show. `always` runs for each answer, `done` only for the answer to the newest
// request.
void QuoteSession::requestQuote(
    std::function<void(const std::optional<QuoteDisplay>&, const QString&)> done,
    std::function<void()> always)
{
    const quint64 serial = ++m_quoteSerial;
    m_client.fetchQuote(company::quoteSymbol(*m_company), this,
                        [this, serial, done = std::move(done),
                         always = std::move(always)](const QuoteResult& quote) {
                            // Runs before the serial check: if refresh 4 is overtaken by a show()
                            // with serial 5, answer 4 is dropped but must still clear
                            // m_refreshInFlight, or refresh() would keep refusing.
                            always();
                            // Overtaken by a newer request, which is still
                            // pending: dropped whole.
                            if (serial != m_quoteSerial)
                                return;
                            if (quote.reading)
                                emit readingArrived(code(), *quote.reading);
                            done(quote.reading ? std::optional(quoteDisplay(*quote.reading))
                                               : std::nullopt,
                                 quote.failure);
                        });
}

void QuoteSession::fetchVote(const QString& forCode)
{
    const QString requested = forCode.toUpper();
    if (requested.isEmpty())
        return;
    m_voteFailed = false;
    m_client.fetchVoteSummary(requested, this, [this, requested](const VoteSummaryResult& read) {
        // The summary of a company no longer on show would put its figures
        // under another's name: the texts wait for the right one.
        if (requested != code())
            return;
        m_voteFailed = !read.summary;
        if (read.summary)
            emit voteSummaryArrived(voteResultText(*read.summary), voteCountText(*read.summary),
                                    true);
        else
            emit voteSummaryFailed(read.failure, true);
    });
}

void QuoteSession::sendVote(const QString& vote)
{
    if ((vote != kVoteBuy && vote != kVoteSell) || !m_company)
        return;
    const QString votedCode = code();
    if (votedCode.isEmpty())
        return;
    emit voteSending();
    m_client.sendVote(votedCode, vote, this, [this, votedCode](const VoteSendOutcome& outcome) {
        if (outcome.ok) {
            emit voteSent();
            // Asks again so the totals are read after the vote; if another company is on show by
            // then, fetchVote() drops the answer.
            fetchVote(votedCode);
        } else {
            emit voteSendFailed(outcome.failure, m_company.has_value());
        }
    });
}

} // namespace tickora::market
