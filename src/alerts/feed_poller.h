#pragma once

#include "alerts/id_set_store.h"
#include "market/ir_reply.h"
#include "market/news_item.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QSettings;
class QTimer;

namespace tickora::market {
class ServiceClient;
}

namespace tickora::alerts {

// Both background feeds: the important-IR disclosures and the service's
// news. Each is polled on its own repeating timer (and once shortly after
// start), one request at a time; a tick that finds its feed still in
// flight is dropped. A failed IR poll falls back once to the news endpoint.
// New items are stored as seen before they are announced, so an item is
// never announced twice, even if the program dies right after.
//
// Feed failures are never reported: the next tick tries again.
class FeedPoller : public QObject {
    Q_OBJECT
public:
    // Neither `client` nor `settings` is owned; both must outlive the
    // poller. The stored seen and read IDs are loaded here.
    FeedPoller(market::ServiceClient& client, QSettings& settings, QObject* parent = nullptr);

    // Starts both repeating timers and schedules the two early polls.
    void start();
    bool isRunning() const;
    int pollIntervalMs() const;

    // One poll of each feed now; does nothing while that feed is in flight.
    void pollIr();
    void pollNews();
    bool isIrPolling() const { return m_irInFlight; }
    bool isNewsPolling() const { return m_newsInFlight; }

    // What a poll does with the list it read; public so that a list can be
    // handed in as if a poll had brought it. The first list of a feed ever
    // is a silent baseline; later ones announce what was not seen before.
    void applyIrItems(const QList<market::IrItem>& items);
    void applyNewsItems(const QList<market::NewsItem>& items);

    // The current lists, as the last successful poll (or the news centre's
    // own request) left them.
    const QList<market::IrItem>& irItems() const { return m_irItems; }
    const QList<market::NewsItem>& newsItems() const { return m_newsItems; }
    int unreadIrCount() const;
    int unreadNewsCount() const;
    const IdSetStore& store() const { return m_store; }

    // Marks every item of the current list read and stores the read set
    // (also when nothing was added).
    void markIrRead();
    void markNewsRead();

    // The news centre's own request, apart from the poll: no in-flight flag,
    // no seen IDs, no baseline, no balloons. A good reply replaces the news
    // list. `done` gets the failure text, empty on success, unless
    // `receiver` is gone by then.
    void fetchNewsList(QObject* receiver, std::function<void(const QString& failure)> done);

signals:
    void irAnnounced(const tickora::market::IrItem& item);
    void newsAnnounced(const tickora::market::NewsItem& item);
    // After every list a poll (or applyIrItems/applyNewsItems) installs and
    // after every read marking. The news centre's own list does not count
    // here: the badges catch up with it at the next of these.
    void unreadCountsChanged(int ir, int news);
    // A poll has ended, whatever its outcome (the IR poll after its
    // fallback, if it took one).
    void irPollFinished();
    void newsPollFinished();

private:
    void requestIr(bool fallback);
    void irFinished(const market::IrReplyRead& read, bool fallback);
    void emitCounts();

    market::ServiceClient& m_client;
    IdSetStore m_store;
    QList<market::IrItem> m_irItems;
    QList<market::NewsItem> m_newsItems;
    bool m_irInFlight = false;
    bool m_newsInFlight = false;
    QTimer* m_irTimer = nullptr;
    QTimer* m_newsTimer = nullptr;
};

} // namespace tickora::alerts
