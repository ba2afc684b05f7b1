/*
 * Fetches quotes for listed companies through a queue with a bounded number of requests in flight.
 * The refresh methods add codes to the queue and call startNext(), which sends requests until the
 * bound is met; each reply frees its place and calls startNext() again, so the queue drains
 * itself.
 */
#include "watchlist/watchlist_quotes.h"

#include "market/service_client.h"
#include "watchlist/watchlist.h"

namespace tickora::watchlist {

WatchlistQuotes::WatchlistQuotes(market::ServiceClient& client, const Watchlist& watchlist,
                                 SymbolOf symbolOf, QObject* parent)
    : QObject(parent), m_client(client), m_watchlist(watchlist), m_symbolOf(std::move(symbolOf))
{
}

void WatchlistQuotes::refreshAll()
{
    for (const QString& code : m_watchlist.codes()) {
        if (!m_queue.contains(code) && !m_active.contains(code))
            m_queue << code;
    }
    startNext();
}

void WatchlistQuotes::refreshOne(const QString& code)
{
    if (m_watchlist.contains(code) && !m_queue.contains(code) && !m_active.contains(code))
        m_queue << code;
    startNext();
}

void WatchlistQuotes::startNext()
{
    while (m_inFlight < kMaxInFlight && !m_queue.isEmpty()) {
        const QString code = m_queue.takeFirst();
        if (!m_watchlist.contains(code))
            continue;
        ++m_inFlight;
        m_active << code;
        m_client.fetchQuote(m_symbolOf(code), this, [this, code](const market::QuoteResult& quote) {
            // The place and the code are released before the signals, so a slot may ask for the
            // same company again.
            --m_inFlight;
            m_active.removeOne(code);
            // A company that has left the list meanwhile is not reported.
            if (m_watchlist.contains(code)) {
                if (quote.reading)
                    emit quoteArrived(code, *quote.reading);
                else
                    emit quoteFailed(code);
            }
            startNext();
        });
    }
    // Also reached when a refresh had nothing to queue, so allDone() then comes without any
    // request.
    if (m_inFlight == 0 && m_queue.isEmpty())
        emit allDone();
}

} // namespace tickora::watchlist
