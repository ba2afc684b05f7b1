#pragma once

#include "market/quote.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

namespace tickora::market {
class ServiceClient;
}

namespace tickora::watchlist {

class Watchlist;

// The quotes of the watchlist's companies: all of them at once on request,
// at most four requests in flight, each row reported as its reply arrives.
// A reply for a company that has left the list meanwhile is dropped; a
// failed one is reported as such, so the row keeps its last figures.
class WatchlistQuotes : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 4;
    // The symbol a code's quote is asked for (the master's symbol when the
    // code is listed there).
    using SymbolOf = std::function<QString(const QString& code)>;

    // Neither `client` nor `watchlist` is owned; both must outlive this.
    WatchlistQuotes(market::ServiceClient& client, const Watchlist& watchlist, SymbolOf symbolOf,
                    QObject* parent = nullptr);

    // Asks for every listed company's quote; a company already waiting or
    // in flight is not asked twice.
    void refreshAll();
    // Asks for one listed company's quote, unless it is waiting or in
    // flight already.
    void refreshOne(const QString& code);
    int inFlight() const { return m_inFlight; }
    int waiting() const { return int(m_queue.size()); }

signals:
    void quoteArrived(const QString& code, const tickora::market::QuoteReading& reading);
    void quoteFailed(const QString& code);
    // Every asked-for company has been answered (or dropped).
    void allDone();

private:
    void startNext();

    market::ServiceClient& m_client;
    const Watchlist& m_watchlist;
    SymbolOf m_symbolOf;
    QStringList m_queue;
    QStringList m_active;
    int m_inFlight = 0;
};

} // namespace tickora::watchlist
