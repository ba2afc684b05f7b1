#pragma once

#include "core/json_reader.h"
#include "market/ir_reply.h"
#include "market/news_item.h"
#include "market/quote.h"
#include "market/vote.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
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

// The time limit above only counts silence: a server that trickles one byte
// a second never trips it. Every request therefore also has a deadline for
// the whole exchange, in milliseconds.
constexpr int kRequestDeadlineMs = 60000;

// The most a reply body may hold, in bytes. The replies of the service are
// a few kilobytes; a broken or hostile server that sends more is cut off
// while the body arrives, so one reply never makes the widget hold much
// more than this (Qt may have taken in up to a mebibyte beyond it).
constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

// Set by the client itself on a reply it ended before it finished: the
// reason as a text (see replyErrorText).
inline constexpr char kEndReasonProperty[] = "end_reason";

// Failure text when the network layer reports an error without words.
inline const QString kNetworkErrorText = QStringLiteral("通信エラー");

// Failure texts of a reply the client ended itself: its body grew past
// kMaxReplyBytes (or announced that it would), or the request outlived its
// deadline.
inline const QString kReplyTooLargeText = QStringLiteral("応答が大きすぎます（8 MiB 超）");
inline const QString kReplyDeadlineText = QStringLiteral("応答がありません（時間切れ）");

// Failure texts of the feed envelope check.
inline const QString kIrFormatError = QStringLiteral("重要IRデータ形式が不正です。");
inline const QString kNewsFormatError = QStringLiteral("NEWSデータ形式が不正です。");

// Sends a GET for `url` with the header "Accept: application/json" and the
// given transfer time limit, and nothing else of our own. `url` is used as
// written: its percent-encodings reach the wire unchanged. The reply belongs
// to the caller, who connects to its finished() and releases it with
// deleteLater() when done.
//
// The reply is watched while it runs. It is aborted, and finishes with an
// error, as soon as its body exceeds kMaxReplyBytes or its headers announce
// a longer body, and when it is still running `deadlineMs` after it was sent
// (0 or less: no deadline). Such a reply carries kEndReasonProperty, and
// readJsonReply and replyErrorText give that reason as its failure text.
// Note that abort() emits finished() at once, from within the watch.
QNetworkReply* sendGet(QNetworkAccessManager& network, const QString& url,
                       int timeoutMs = kTransferTimeoutMs, int deadlineMs = kRequestDeadlineMs);

// The same as a POST of `body`, with Content-Type "application/json" too.
QNetworkReply* sendPost(QNetworkAccessManager& network, const QString& url, const QByteArray& body,
                        int timeoutMs = kTransferTimeoutMs, int deadlineMs = kRequestDeadlineMs);

// The failure text of a reply that reports an error: the reason the client
// ended it, if it did; else the reply's error text, or "通信エラー" when
// that is empty.
QString replyErrorText(const QNetworkReply& reply);

// The whole body of a finished reply; empty for a reply the client ended,
// whose partial body is dropped.
QByteArray replyBody(QNetworkReply& reply);

// A finished reply read as one JSON value, or the reason it failed.
struct ReplyRead {
    std::optional<Json> value;
    QString error;

    bool ok() const { return value.has_value(); }
};

// Reads a finished reply: an error the reply reports (network, TLS, HTTP
// status, time limit, a body too large) fails with replyErrorText, and its
// body is left unread; otherwise the whole body must be one strict JSON
// text in UTF-8 (core::readJson), of any JSON type.
ReplyRead readJsonReply(QNetworkReply& reply);

// Reads a finished reply and hands its whole body, as received, to `use`,
// which gives back a failure text or nothing. Returns the failure: the
// reply's own (an error the reply reports fails with replyErrorText, and
// its body is left unread), the one `use` gives, or the text of an
// exception thrown on the way; empty when the body was used. For a reader
// that takes the body apart itself instead of as one JSON value.
QString readReplyBodyInto(QNetworkReply& reply,
                          const std::function<std::optional<QString>(const QByteArray&)>& use);

// Reads a finished reply and hands its value to `use`, which gives back a
// failure text or nothing. Returns the failure: the reply's own (see
// readJsonReply), the one `use` gives, or the text of an exception thrown
// on the way; empty when the value was used. Every completion handler that
// reads JSON goes through here, so none of them lets an exception out.
QString readReplyInto(QNetworkReply& reply,
                      const std::function<std::optional<QString>(const Json&)>& use);

// The envelope both feeds answer with: an object whose `ok` member is not
// the literal false and whose `items` member is an array. Gives nothing
// when `value` is accepted, else `failureMessage`.
std::optional<QString> checkFeedEnvelope(const Json& value, const QString& failureMessage);

// The one client of the service: the network access manager, the time
// limits every request runs under, and one request with its reader per
// reply kind. Every unit that talks to the service goes through here, so a
// reply of each kind is read in one way only, and every reply is released
// on every path.
//
// Each fetch hands its outcome to `done` once, on this thread, unless
// `context` has died by then (a dialog closed, a unit torn down); the reply
// is released either way. A client torn down with replies in flight calls
// none of them.
class ServiceClient : public QObject {
    Q_OBJECT
public:
    // `network` is the manager to send through (not owned; tests pass one
    // that notes its requests); null: a manager of the client's own.
    explicit ServiceClient(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~ServiceClient() override;

    // The time limit of silence and the deadline of every request as a
    // whole; 0 or less gives back kTransferTimeoutMs or kRequestDeadlineMs.
    void setLimits(int timeoutMs, int deadlineMs);
    int timeoutMs() const { return m_timeoutMs; }
    int deadlineMs() const { return m_deadlineMs; }

    // A request under the limits, watched as sendGet and sendPost watch it;
    // the reply belongs to the caller.
    QNetworkReply* get(const QString& url);
    QNetworkReply* post(const QString& url, const QByteArray& body);

    // The quote of a market symbol (readQuote; a failed reply fails with
    // its own text).
    void fetchQuote(const QString& symbol, QObject* context,
                    std::function<void(const QuoteResult&)> done);
    // The vote summary of a company code (readVoteSummary).
    void fetchVoteSummary(const QString& code, QObject* context,
                          std::function<void(const VoteSummaryResult&)> done);
    // Posts a vote ("buy" or "sell") for a company code (readVoteSendReply).
    void sendVote(const QString& code, const QString& vote, QObject* context,
                  std::function<void(const VoteSendOutcome&)> done);
    // The important-IR list, read streamed (readIrReply): from its own
    // endpoint, or with `fallback` from the news endpoint's IR items.
    void fetchIr(bool fallback, QObject* context, std::function<void(const IrReplyRead&)> done);
    // The news list (checkFeedEnvelope, then buildNewsList).
    void fetchNews(QObject* context, std::function<void(const NewsRead&)> done);

private:
    // Runs `read` on the finished reply and hands the outcome to `done`
    // while `context` lives; releases the reply.
    template <typename Result>
    void whenFinished(QNetworkReply* reply, QObject* context,
                      std::function<Result(QNetworkReply&)> read,
                      std::function<void(const Result&)> done);

    QNetworkAccessManager* m_network = nullptr;
    int m_timeoutMs = kTransferTimeoutMs;
    int m_deadlineMs = kRequestDeadlineMs;
};

} // namespace tickora::market
