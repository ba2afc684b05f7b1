#pragma once

#include "core/json_reader.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tickora::market {

using core::Json;

// The one time limit of every request to the service, in milliseconds. A
// server that accepts the connection and then never answers would otherwise
// keep a feed's in-flight flag set, or the search button disabled, for as
// long as the connection lives.
constexpr int kTransferTimeoutMs = 30000;

// Names under which a request's own values travel on its reply, as dynamic
// properties, to the completion handler.
inline constexpr char VOTE_CODE_PROPERTY[] = "vote_code";
inline constexpr char IR_FALLBACK_PROPERTY[] = "ir_fallback";
inline constexpr char COMPANY_CODE_PROPERTY[] = "company_code";

// Failure text when the network layer reports an error without words.
inline const QString NETWORK_ERROR_TEXT = QStringLiteral("通信エラー");

// Failure texts of the feed envelope check.
inline const QString IR_FORMAT_ERROR = QStringLiteral("重要IRデータ形式が不正です。");
inline const QString NEWS_FORMAT_ERROR = QStringLiteral("NEWSデータ形式が不正です。");

// Sends a GET for `url` with the header "Accept: application/json" and the
// given transfer time limit, and nothing else of our own. `url` is used as
// written: its percent-encodings reach the wire unchanged. The reply belongs
// to the caller, who connects to its finished() and releases it with
// deleteLater() when done.
QNetworkReply* sendGet(QNetworkAccessManager& network, const QString& url,
                       int timeoutMs = kTransferTimeoutMs);

// The same as a POST of `body`, with Content-Type "application/json" too.
QNetworkReply* sendPost(QNetworkAccessManager& network, const QString& url, const QByteArray& body,
                        int timeoutMs = kTransferTimeoutMs);

// A finished reply read as one JSON value, or the reason it failed.
struct ReplyRead {
    std::optional<Json> value;
    QString error;

    bool ok() const { return value.has_value(); }
};

// Reads a finished reply: an error the reply reports (network, TLS, HTTP
// status, time limit) fails with the reply's error text, or "通信エラー"
// when that is empty, and its body is left unread; otherwise the whole body
// must be one strict JSON text in UTF-8 (core::readJson), of any JSON type.
ReplyRead readJsonReply(QNetworkReply& reply);

// The envelope both feeds answer with: an object whose `ok` member is not
// the literal false and whose `items` member is an array. Gives nothing
// when `value` is accepted, else `failureMessage`.
std::optional<QString> checkFeedEnvelope(const Json& value, const QString& failureMessage);

} // namespace tickora::market
