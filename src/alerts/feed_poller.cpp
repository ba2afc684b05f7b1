#include "alerts/feed_poller.h"

#include "alerts/feed_rules.h"
#include "alerts/ir_reply.h"
#include "core/app_constants.h"
#include "market/endpoints.h"
#include "market/service_client.h"

#include <QNetworkReply>
#include <QTimer>

namespace tickora::alerts {

namespace {

// The early first polls, shortly after start and a little apart.
constexpr int kFirstIrPollMs = 1200;
constexpr int kFirstNewsPollMs = 1800;

} // namespace

FeedPoller::FeedPoller(QNetworkAccessManager& network, QSettings& settings, QObject* parent)
    : QObject(parent), m_network(network), m_store(settings),
      m_timeoutMs(market::kTransferTimeoutMs), m_deadlineMs(market::kRequestDeadlineMs)
{
    m_store.load();
    m_irTimer = new QTimer(this);
    m_irTimer->setInterval(kIrPollMs);
    connect(m_irTimer, &QTimer::timeout, this, &FeedPoller::pollIr);
    m_newsTimer = new QTimer(this);
    m_newsTimer->setInterval(kNoticePollMs);
    connect(m_newsTimer, &QTimer::timeout, this, &FeedPoller::pollNews);
}

void FeedPoller::setRequestLimits(int timeoutMs, int deadlineMs)
{
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : market::kTransferTimeoutMs;
    m_deadlineMs = deadlineMs > 0 ? deadlineMs : market::kRequestDeadlineMs;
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

QNetworkReply* FeedPoller::get(const QString& url)
{
    return market::sendGet(m_network, url, m_timeoutMs, m_deadlineMs);
}

void FeedPoller::pollIr()
{
    if (m_irInFlight)
        return; // the tick is dropped, not queued
    m_irInFlight = true;
    requestIr(market::endpointUrl(market::kImportantIrApi), false);
}

void FeedPoller::requestIr(const QString& url, bool fallback)
{
    QNetworkReply* reply = get(url);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, fallback] { irFinished(reply, fallback); });
}

void FeedPoller::irFinished(QNetworkReply* reply, bool fallback)
{
    reply->deleteLater();
    // A large list is read item by item as the body streams past, never
    // held as one value.
    const QString failure =
        market::readReplyBodyInto(*reply, [&](const QByteArray& body) -> std::optional<QString> {
            IrReplyRead read =
                readIrReply(std::string_view(body.constData(), size_t(body.size())), fallback);
            if (!read.ok())
                return read.error;
            applyIrItems(read.items);
            return std::nullopt;
        });
    // Failures are never shown: the primary falls back once to the news
    // endpoint, a failed fallback waits for the next tick.
    if (!failure.isEmpty() && !fallback) {
        requestIr(market::endpointUrl(market::kNoticesApi), true);
        return;
    }
    m_irInFlight = false;
    emit irPollFinished();
}

void FeedPoller::applyIrItems(const QList<IrItem>& items)
{
    m_irItems = items;
    // The new IDs are stored (and flushed) before anyone hears of them.
    const IrApplyResult applied = alerts::applyIrItems(items, m_store);
    for (const IrItem& item : applied.announce)
        emit irAnnounced(item);
    emitCounts();
}

void FeedPoller::pollNews()
{
    if (m_newsInFlight)
        return;
    m_newsInFlight = true;
    QNetworkReply* reply = get(market::endpointUrl(market::kNoticesApi));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { newsFinished(reply); });
}

void FeedPoller::newsFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    m_newsInFlight = false;
    // Silent on failure; the next tick polls again.
    market::readReplyInto(*reply, [&](const core::Json& value) -> std::optional<QString> {
        if (const auto bad = market::checkFeedEnvelope(value, market::kNewsFormatError))
            return bad;
        applyNewsItems(buildNewsList(value));
        return std::nullopt;
    });
    emit newsPollFinished();
}

void FeedPoller::applyNewsItems(const QList<NoticeItem>& items)
{
    m_newsItems = items;
    const NoticeApplyResult applied = applyNotices(items, m_store);
    for (const NoticeItem& item : applied.announce)
        emit newsAnnounced(item);
    emitCounts();
}

int FeedPoller::unreadIrCount() const
{
    return alerts::unreadIrCount(m_irItems, m_store.readIrIds);
}

int FeedPoller::unreadNewsCount() const
{
    return unreadNoticeCount(m_newsItems, m_store.readNoticeIds);
}

void FeedPoller::markIrRead()
{
    alerts::markIrRead(m_irItems, m_store);
    emitCounts();
}

void FeedPoller::markNewsRead()
{
    markNoticesRead(m_newsItems, m_store);
    emitCounts();
}

void FeedPoller::fetchNewsList(QObject* receiver, std::function<void(const QString&)> done)
{
    QPointer<QObject> guard(receiver);
    QNetworkReply* reply = get(market::endpointUrl(market::kNoticesApi));
    connect(reply, &QNetworkReply::finished, this, [this, reply, guard, done = std::move(done)] {
        reply->deleteLater();
        const QString failure =
            market::readReplyInto(*reply, [&](const core::Json& value) -> std::optional<QString> {
                if (const auto bad = market::checkFeedEnvelope(value, market::kNewsFormatError))
                    return bad;
                // Replaced, not applied: the centre's list marks nothing
                // seen and announces nothing.
                m_newsItems = buildNewsList(value);
                return std::nullopt;
            });
        if (guard)
            done(failure);
    });
}

void FeedPoller::emitCounts()
{
    emit unreadCountsChanged(unreadIrCount(), unreadNewsCount());
}

} // namespace tickora::alerts
