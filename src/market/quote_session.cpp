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
    const quint64 serial = ++m_quoteSerial;
    QNetworkReply* reply = get(quoteUrl(quoteSymbol(company)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, serial] {
        reply->deleteLater();
        // Overtaken by a newer search, which is still pending: dropped.
        if (serial != m_quoteSerial)
            return;
        m_quotePending = false;
        std::optional<QuoteDisplay> shown;
        const QString failure =
            readReplyInto(*reply, [&](const Json& value) -> std::optional<QString> {
                const QuoteResult quote = readQuote(value);
                if (!quote.reading)
                    return quote.failure;
                shown = quoteDisplay(*quote.reading);
                return std::nullopt;
            });
        if (shown && failure.isEmpty())
            emit quoteArrived(*shown);
        else
            emit quoteFailed(failure);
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
