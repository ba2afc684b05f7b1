#include "alerts/feed_poller.h"

#include "alerts/feed_rules.h"
#include "core/app_constants.h"
#include "market/service_client.h"

#include <QTimer>

namespace tickora::alerts {

namespace {

// The early first polls, shortly after start and a little apart.
constexpr int kFirstIrPollMs = 1200;
constexpr int kFirstNewsPollMs = 1800;

} // namespace

FeedPoller::FeedPoller(market::ServiceClient& client, QSettings& settings, QObject* parent)
    : QObject(parent), m_client(client), m_store(settings)
{
    m_store.load();
    m_irTimer = new QTimer(this);
    m_irTimer->setInterval(kIrPollMs);
    connect(m_irTimer, &QTimer::timeout, this, &FeedPoller::pollIr);
    m_newsTimer = new QTimer(this);
    m_newsTimer->setInterval(kNewsPollMs);
    connect(m_newsTimer, &QTimer::timeout, this, &FeedPoller::pollNews);
}

void FeedPoller::start()
{
    m_irTimer->start();
    m_newsTimer->start();
    QTimer::singleShot(kFirstIrPollMs, this, &FeedPoller::pollIr);
    QTimer::singleShot(kFirstNewsPollMs, this, &FeedPoller::pollNews);
}

bool FeedPoller::isRunning() const
{
    return m_irTimer->isActive() && m_newsTimer->isActive();
}

int FeedPoller::pollIntervalMs() const
{
    return m_irTimer->interval();
}

void FeedPoller::pollIr()
{
    if (m_irInFlight)
        return; // the tick is dropped, not queued
    m_irInFlight = true;
    requestIr(false);
}

void FeedPoller::requestIr(bool fallback)
{
    m_client.fetchIr(fallback, this, [this, fallback](const market::IrReplyRead& read) {
        irFinished(read, fallback);
    });
}

void FeedPoller::irFinished(const market::IrReplyRead& read, bool fallback)
{
    if (read.ok())
        applyIrItems(read.items);
    // Failures are never shown: the primary falls back once to the news
    // endpoint, a failed fallback waits for the next tick.
    if (!read.ok() && !fallback) {
        requestIr(true);
        return;
    }
    m_irInFlight = false;
    emit irPollFinished();
}

void FeedPoller::applyIrItems(const QList<market::IrItem>& items)
{
    m_irItems = items;
    // The new IDs are stored (and flushed) before anyone hears of them.
    const IrApplyResult applied = alerts::applyIrItems(items, m_store);
    for (const market::IrItem& item : applied.announce)
        emit irAnnounced(item);
    emitCounts();
}

void FeedPoller::pollNews()
{
    if (m_newsInFlight)
        return;
    m_newsInFlight = true;
    m_client.fetchNews(this, [this](const market::NewsRead& read) {
        m_newsInFlight = false;
        // Silent on failure; the next tick polls again.
        if (read.ok())
            applyNewsItems(read.items);
        emit newsPollFinished();
    });
}

void FeedPoller::applyNewsItems(const QList<market::NewsItem>& items)
{
    m_newsItems = items;
    const NewsApplyResult applied = alerts::applyNewsItems(items, m_store);
    for (const market::NewsItem& item : applied.announce)
        emit newsAnnounced(item);
    emitCounts();
}

int FeedPoller::unreadIrCount() const
{
    return alerts::unreadIrCount(m_irItems, m_store.readIrIds);
}

int FeedPoller::unreadNewsCount() const
{
    return alerts::unreadNewsCount(m_newsItems, m_store.readNewsIds);
}

void FeedPoller::markIrRead()
{
    alerts::markIrRead(m_irItems, m_store);
    emitCounts();
}

void FeedPoller::markNewsRead()
{
    alerts::markNewsRead(m_newsItems, m_store);
    emitCounts();
}

void FeedPoller::fetchNewsList(QObject* receiver, std::function<void(const QString&)> done)
{
    QPointer<QObject> guard(receiver);
    m_client.fetchNews(this, [this, guard, done = std::move(done)](const market::NewsRead& read) {
        // Replaced, not applied: the centre's list marks nothing seen and
        // announces nothing.
        if (read.ok())
            m_newsItems = read.items;
        if (guard)
            done(read.error);
    });
}

void FeedPoller::emitCounts()
{
    emit unreadCountsChanged(unreadIrCount(), unreadNewsCount());
}

} // namespace tickora::alerts
