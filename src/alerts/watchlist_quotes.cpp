/*
 * Fetches one quote for each code on the watchlist, a limited number at a time. refreshAll fills
 * m_queue, startNext moves codes from there to m_active as requests go out, and each finished
 * reply frees its slot and calls startNext again. One signal per code still listed reports the
 * outcome, and allDone follows once nothing is queued or in flight.
 */
#include "alerts/watchlist_quotes.h"

#include "alerts/watchlist.h"
#include "market/endpoints.h"
#include "market/service_client.h"

#include <QNetworkReply>

namespace tickora::alerts {

WatchlistQuotes::WatchlistQuotes(QNetworkAccessManager& network, const Watchlist& watchlist,
                                 SymbolOf symbolOf, QObject* parent)
    : QObject(parent), m_network(network), m_watchlist(watchlist), m_symbolOf(std::move(symbolOf)),
      m_timeoutMs(market::kTransferTimeoutMs), m_deadlineMs(market::kRequestDeadlineMs)
{
}

void WatchlistQuotes::setRequestLimits(int timeoutMs, int deadlineMs)
{
    // Zero or a negative value restores the default; requests already sent keep their old limits.
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : market::kTransferTimeoutMs;
    m_deadlineMs = deadlineMs > 0 ? deadlineMs : market::kRequestDeadlineMs;
}

void WatchlistQuotes::refreshAll()
{
    for (const QString& code : m_watchlist.codes()) {
        // A code already waiting or in flight is not asked for twice, so overlapping refreshes
        // share one request.
        if (!m_queue.contains(code) && !m_active.contains(code))
            m_queue << code;
    }
    startNext();
}

void WatchlistQuotes::startNext()
{
    while (m_inFlight < kMaxInFlight && !m_queue.isEmpty()) {
        const QString code = m_queue.takeFirst();
        // Removed while it waited: dropped without using a slot.
        if (!m_watchlist.contains(code))
            continue;
        ++m_inFlight;
        m_active << code;
        QNetworkReply* reply = market::sendGet(m_network, market::quoteUrl(m_symbolOf(code)),
                                               m_timeoutMs, m_deadlineMs);
        connect(reply, &QNetworkReply::finished, this, [this, reply, code] {
            reply->deleteLater();
            // The slot and the code are released before any signal, so a receiver that calls
            // refreshAll can queue this code again.
            --m_inFlight;
            m_active.removeOne(code);
            std::optional<market::QuoteReading> reading;
            const QString failure = market::readReplyInto(
                *reply, [&](const core::Json& value) -> std::optional<QString> {
                    market::QuoteResult quote = market::readQuote(value);
                    if (!quote.reading)
                        return quote.failure;
                    reading = std::move(quote.reading);
                    return std::nullopt;
                });
            // A company that has left the list meanwhile is not reported.
            if (m_watchlist.contains(code)) {
                if (reading && failure.isEmpty())
                    emit quoteArrived(code, *reading);
                else
                    emit quoteFailed(code);
            }
            startNext();
        });
    }
    // An empty watchlist gets here straight from refreshAll, so allDone can be emitted before that
    // call returns.
    if (m_inFlight == 0 && m_queue.isEmpty())
        emit allDone();
}

} // namespace tickora::alerts
