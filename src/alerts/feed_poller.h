#pragma once

#include "alerts/id_set_store.h"
#include "alerts/ir_item.h"
#include "alerts/notice_item.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;
class QTimer;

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
    // Neither `network` nor `settings` is owned; both must outlive the
    // poller. The stored seen and read IDs are loaded here.
    FeedPoller(QNetworkAccessManager& network, QSettings& settings, QObject* parent = nullptr);

    // Time limits of every request (0: the service client's own).
    void setRequestLimits(int timeoutMs, int deadlineMs);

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
    void applyIrItems(const QList<IrItem>& items);
    void applyNewsItems(const QList<NoticeItem>& items);

    // The current lists, as the last successful poll (or the news centre's
    // own request) left them.
    const QList<IrItem>& irItems() const { return m_irItems; }
    const QList<NoticeItem>& newsItems() const { return m_newsItems; }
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
    void irAnnounced(const tickora::alerts::IrItem& item);
    void newsAnnounced(const tickora::alerts::NoticeItem& item);
    // After every list a poll (or applyIrItems/applyNewsItems) installs and
    // after every read marking. The news centre's own list does not count
    // here: the badges catch up with it at the next of these.
    void unreadCountsChanged(int ir, int news);
    // A poll has ended, whatever its outcome (the IR poll after its
    // fallback, if it took one).
    void irPollFinished();
    void newsPollFinished();

private:
    QNetworkReply* get(const QString& url);
    void requestIr(const QString& url, bool fallback);
    void irFinished(QNetworkReply* reply, bool fallback);
    void newsFinished(QNetworkReply* reply);
    void emitCounts();

    QNetworkAccessManager& m_network;
    IdSetStore m_store;
    QList<IrItem> m_irItems;
    QList<NoticeItem> m_newsItems;
    bool m_irInFlight = false;
    bool m_newsInFlight = false;
    QTimer* m_irTimer = nullptr;
    QTimer* m_newsTimer = nullptr;
    int m_timeoutMs = 0;
    int m_deadlineMs = 0;
};

} // namespace tickora::alerts
