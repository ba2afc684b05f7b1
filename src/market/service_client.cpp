#include "market/service_client.h"

#include "core/json_text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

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

} // namespace

QNetworkReply* sendGet(QNetworkAccessManager& network, const QString& url, int timeoutMs)
{
    return network.get(jsonRequest(url, timeoutMs));
}

QNetworkReply* sendPost(QNetworkAccessManager& network, const QString& url, const QByteArray& body,
                        int timeoutMs)
{
    QNetworkRequest request = jsonRequest(url, timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return network.post(request, body);
}

ReplyRead readJsonReply(QNetworkReply& reply)
{
    if (reply.error() != QNetworkReply::NoError) {
        const QString text = reply.errorString();
        return {std::nullopt, text.isEmpty() ? NETWORK_ERROR_TEXT : text};
    }
    core::JsonRead read = core::readJson(reply.readAll());
    return {std::move(read.value), std::move(read.error)};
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
