#include "market/quote_session.h"

#include "market/endpoints.h"
#include "market/service_client.h"
#include "market/vote.h"

#include <QNetworkReply>

namespace tickora::market {

QuoteSession::QuoteSession(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), m_network(network), m_timeoutMs(kTransferTimeoutMs),
      m_deadlineMs(kRequestDeadlineMs)
{
}

void QuoteSession::setRequestLimits(int timeoutMs, int deadlineMs)
{
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : kTransferTimeoutMs;
    m_deadlineMs = deadlineMs > 0 ? deadlineMs : kRequestDeadlineMs;
}

QString QuoteSession::code() const
{
    return m_company ? m_company->displayCode() : QString();
}

QNetworkReply* QuoteSession::get(const QString& url)
{
    return sendGet(m_network, url, m_timeoutMs, m_deadlineMs);
}

void QuoteSession::show(const company::Company& company)
{
    m_company = company;
    emit companyChanged(company);
    fetchVote(code());

    m_quotePending = true;
    requestQuote(
        [this](const std::optional<QuoteDisplay>& shown, const QString& failure) {
            m_quotePending = false;
            if (shown)
                emit quoteArrived(*shown);
            else
                emit quoteFailed(failure);
        },
        [] {});
}

bool QuoteSession::refresh()
{
    if (!m_company || m_quotePending || m_refreshInFlight)
        return false;
    m_refreshInFlight = true;
    requestQuote(
        [this](const std::optional<QuoteDisplay>& shown, const QString& failure) {
            if (shown)
                emit refreshArrived(*shown);
            else
                emit refreshFailed(failure);
        },
        [this] { m_refreshInFlight = false; });
    return true;
}

void QuoteSession::requestQuote(
    std::function<void(const std::optional<QuoteDisplay>&, const QString&)> done,
    std::function<void()> always)
{
    const quint64 serial = ++m_quoteSerial;
    QNetworkReply* reply = get(quoteUrl(quoteSymbol(*m_company)));
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, serial, done = std::move(done), always = std::move(always)] {
                reply->deleteLater();
                always();
                // Overtaken by a newer request, which is still pending:
                // dropped whole.
                if (serial != m_quoteSerial)
                    return;
                std::optional<QuoteDisplay> shown;
                const QString failure =
                    readReplyInto(*reply, [&](const Json& value) -> std::optional<QString> {
                        const QuoteResult quote = readQuote(value);
                        if (!quote.reading)
                            return quote.failure;
                        shown = quoteDisplay(*quote.reading);
                        return std::nullopt;
                    });
                done(failure.isEmpty() ? shown : std::nullopt, failure);
            });
}

void QuoteSession::refreshVote()
{
    fetchVote(code());
}

void QuoteSession::fetchVote(const QString& forCode)
{
    const QString requested = forCode.toUpper();
    if (requested.isEmpty())
        return;
    QNetworkReply* reply = get(voteUrl(requested));
    connect(reply, &QNetworkReply::finished, this, [this, reply, requested] {
        reply->deleteLater();
        std::optional<VoteSummary> summary;
        const QString failure =
            readReplyInto(*reply, [&](const Json& value) -> std::optional<QString> {
                const VoteSummaryResult result = readVoteSummary(value);
                if (!result.summary)
                    return result.failure;
                summary = *result.summary;
                return std::nullopt;
            });
        if (summary && failure.isEmpty()) {
            // An older summary still replaces the texts, but only the
            // company on show may be voted for.
            emit voteSummaryArrived(voteResultText(*summary), voteCountText(*summary),
                                    requested == code());
        } else {
            emit voteSummaryFailed(failure, m_company.has_value());
        }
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
    QNetworkReply* reply = sendPost(m_network, endpointUrl(kVoteApi), voteBody(votedCode, vote),
                                    m_timeoutMs, m_deadlineMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, votedCode] {
        reply->deleteLater();
        // A reply the client cut off (too large, too slow) has no body to
        // show, so its own reason stands where the network's text would.
        const VoteSendOutcome outcome = readVoteSendReply(
            reply->error() != QNetworkReply::NoError, replyErrorText(*reply), replyBody(*reply));
        if (outcome.ok) {
            emit voteSent();
            fetchVote(votedCode);
        } else {
            emit voteSendFailed(outcome.failure, m_company.has_value());
        }
    });
}

} // namespace tickora::market
