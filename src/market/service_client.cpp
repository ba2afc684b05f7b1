#include "market/service_client.h"

#include "core/json_text.h"
#include "market/endpoints.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QVariant>

namespace tickora::market {

namespace {

QNetworkRequest jsonRequest(const QString& url, int timeoutMs)
{
    // Strict parsing keeps every "%XX" of the text as it is; a URL that is
    // not well formed becomes an invalid QUrl, which the manager answers
    // with an error reply instead of guessing what was meant.
    QNetworkRequest request(QUrl(url, QUrl::StrictMode));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(timeoutMs);
    return request;
}

// See watch().
constexpr qint64 kReadBufferHeadroom = 1024 * 1024;

bool endedByUs(const QNetworkReply& reply)
{
    return reply.property(kEndReasonProperty).isValid();
}

// Ends a running reply for `reason`. abort() reports OperationCanceledError
// and emits finished() before it returns, so the reason goes on first.
void endReply(QNetworkReply* reply, const QString& reason)
{
    if (reply->isFinished() || endedByUs(*reply))
        return;
    reply->setProperty(kEndReasonProperty, reason);
    reply->abort();
}

bool announcesTooMuch(const QNetworkReply& reply)
{
    bool known = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && length > kMaxReplyBytes;
}

// Keeps a running reply within its size and time limits.
QNetworkReply* watch(QNetworkReply* reply, int deadlineMs)
{
    // Every body is read only once its reply has finished, so until then
    // Qt keeps all of it. A read buffer size makes Qt stop taking data off
    // the socket while that much waits unread. Qt hands data over in blocks
    // of the socket's reads (tens of kilobytes) and may stop up to one block
    // short of the size, so the size leaves room above the limit: the body
    // always gets past the limit, where the checks below end it.
    reply->setReadBufferSize(kMaxReplyBytes + kReadBufferHeadroom);
    const auto checkSize = [reply] {
        if (announcesTooMuch(*reply) || reply->bytesAvailable() > kMaxReplyBytes)
            endReply(reply, kReplyTooLargeText);
    };
    // The headers: a body announced as too large is refused before it comes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    // The body as it arrives: bytesAvailable() counts it after decoding
    // (chunks, compression), the progress what has come in so far.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kMaxReplyBytes)
            endReply(reply, kReplyTooLargeText);
    });

    if (deadlineMs > 0) {
        // A child of the reply: it goes when the reply is released.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply,
                         [reply] { endReply(reply, kReplyDeadlineText); });
        QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
        deadline->start(deadlineMs);
    }
    return reply;
}

} // namespace

QNetworkReply* sendGet(QNetworkAccessManager& network, const QString& url, int timeoutMs,
                       int deadlineMs)
{
    return watch(network.get(jsonRequest(url, timeoutMs)), deadlineMs);
}

QNetworkReply* sendPost(QNetworkAccessManager& network, const QString& url, const QByteArray& body,
                        int timeoutMs, int deadlineMs)
{
    QNetworkRequest request = jsonRequest(url, timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return watch(network.post(request, body), deadlineMs);
}

QString replyErrorText(const QNetworkReply& reply)
{
    if (endedByUs(reply))
        return reply.property(kEndReasonProperty).toString();
    const QString text = reply.errorString();
    return text.isEmpty() ? kNetworkErrorText : text;
}

QByteArray replyBody(QNetworkReply& reply)
{
    // An aborted reply is closed, and its partial body is of no use.
    if (endedByUs(reply) || !reply.isOpen())
        return {};
    return reply.readAll();
}

ReplyRead readJsonReply(QNetworkReply& reply)
{
    if (reply.error() != QNetworkReply::NoError)
        return {std::nullopt, replyErrorText(reply)};
    core::JsonRead read = core::readJson(replyBody(reply));
    return {std::move(read.value), std::move(read.error)};
}

QString readReplyBodyInto(QNetworkReply& reply,
                          const std::function<std::optional<QString>(const QByteArray&)>& use)
{
    try {
        if (reply.error() != QNetworkReply::NoError)
            return replyErrorText(reply);
        return use(replyBody(reply)).value_or(QString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QString readReplyInto(QNetworkReply& reply,
                      const std::function<std::optional<QString>(const Json&)>& use)
{
    return readReplyBodyInto(reply, [&use](const QByteArray& body) -> std::optional<QString> {
        const core::JsonRead read = core::readJson(body);
        if (!read.ok())
            return read.error;
        return use(*read.value);
    });
}

std::optional<QString> checkFeedEnvelope(const Json& value, const QString& failureMessage)
{
    if (!value.is_object())
        return failureMessage;
    const Json* ok = core::member(value, "ok");
    if (ok && ok->is_boolean() && !ok->get<bool>())
        return failureMessage;
    const Json* items = core::member(value, "items");
    if (!items || !items->is_array())
        return failureMessage;
    return std::nullopt;
}

ServiceClient::ServiceClient(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_network(network ? network : new QNetworkAccessManager(this))
{
}

ServiceClient::~ServiceClient()
{
    // Replies still in flight go with the manager; none of their handlers
    // may run on units that are going away.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>())
        reply->disconnect(this);
}

void ServiceClient::setLimits(int timeoutMs, int deadlineMs)
{
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : kTransferTimeoutMs;
    m_deadlineMs = deadlineMs > 0 ? deadlineMs : kRequestDeadlineMs;
}

QNetworkReply* ServiceClient::get(const QString& url)
{
    return sendGet(*m_network, url, m_timeoutMs, m_deadlineMs);
}

QNetworkReply* ServiceClient::post(const QString& url, const QByteArray& body)
{
    return sendPost(*m_network, url, body, m_timeoutMs, m_deadlineMs);
}

template <typename Result>
void ServiceClient::whenFinished(QNetworkReply* reply, QObject* context,
                                 std::function<Result(QNetworkReply&)> read,
                                 std::function<void(const Result&)> done)
{
    connect(reply, &QNetworkReply::finished, this,
            [reply, guard = QPointer<QObject>(context), read = std::move(read),
             done = std::move(done)] {
                reply->deleteLater();
                if (guard)
                    done(read(*reply));
            });
}

void ServiceClient::fetchQuote(const QString& symbol, QObject* context,
                               std::function<void(const QuoteResult&)> done)
{
    whenFinished<QuoteResult>(
        get(quoteUrl(symbol)), context,
        [](QNetworkReply& reply) {
            QuoteResult result;
            const QString failure =
                readReplyInto(reply, [&](const Json& value) -> std::optional<QString> {
                    result = readQuote(value);
                    if (!result.reading)
                        return result.failure;
                    return std::nullopt;
                });
            if (!failure.isEmpty())
                return QuoteResult{std::nullopt, failure};
            return result;
        },
        std::move(done));
}

void ServiceClient::fetchVoteSummary(const QString& code, QObject* context,
                                     std::function<void(const VoteSummaryResult&)> done)
{
    whenFinished<VoteSummaryResult>(
        get(voteUrl(code)), context,
        [](QNetworkReply& reply) {
            VoteSummaryResult result;
            const QString failure =
                readReplyInto(reply, [&](const Json& value) -> std::optional<QString> {
                    result = readVoteSummary(value);
                    if (!result.summary)
                        return result.failure;
                    return std::nullopt;
                });
            if (!failure.isEmpty())
                return VoteSummaryResult{std::nullopt, failure};
            return result;
        },
        std::move(done));
}

void ServiceClient::sendVote(const QString& code, const QString& vote, QObject* context,
                             std::function<void(const VoteSendOutcome&)> done)
{
    whenFinished<VoteSendOutcome>(
        post(endpointUrl(kVoteApi), voteBody(code, vote)), context,
        [](QNetworkReply& reply) {
            // A reply the client cut off (too large, too slow) has no body
            // to show, so its own reason stands where the network's would.
            return readVoteSendReply(reply.error() != QNetworkReply::NoError, replyErrorText(reply),
                                     replyBody(reply));
        },
        std::move(done));
}

void ServiceClient::fetchIr(bool fallback, QObject* context,
                            std::function<void(const IrReplyRead&)> done)
{
    whenFinished<IrReplyRead>(
        get(endpointUrl(fallback ? kNewsApi : kImportantIrApi)), context,
        [fallback](QNetworkReply& reply) {
            // A large list is read item by item as the body streams past,
            // never held as one value.
            IrReplyRead read;
            read.error = readReplyBodyInto(reply, [&](const QByteArray& body) {
                read =
                    readIrReply(std::string_view(body.constData(), size_t(body.size())), fallback);
                return read.ok() ? std::nullopt : std::optional<QString>(read.error);
            });
            if (!read.ok())
                read.items.clear();
            return read;
        },
        std::move(done));
}

void ServiceClient::fetchNews(QObject* context, std::function<void(const NewsRead&)> done)
{
    whenFinished<NewsRead>(
        get(endpointUrl(kNewsApi)), context,
        [](QNetworkReply& reply) {
            NewsRead read;
            read.error = readReplyInto(reply, [&](const Json& value) -> std::optional<QString> {
                if (const auto bad = checkFeedEnvelope(value, kNewsFormatError))
                    return bad;
                read.items = buildNewsList(value);
                return std::nullopt;
            });
            if (!read.ok())
                read.items.clear();
            return read;
        },
        std::move(done));
}

} // namespace tickora::market
