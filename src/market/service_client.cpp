#include "market/service_client.h"

#include "core/json_text.h"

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

} // namespace tickora::market
