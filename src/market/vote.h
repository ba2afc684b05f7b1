#pragma once

#include "core/json_reader.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tickora::market {

using core::Json;

inline const QString VOTE_RESULT_EMPTY_TEXT = QStringLiteral("買いたい --% / 売りたい --%");
inline const QString VOTE_COUNT_EMPTY_TEXT = QStringLiteral("投票数 --");
inline const QString VOTE_LOADING_TEXT = QStringLiteral("評価を取得中…");
inline const QString VOTE_SENDING_TEXT = QStringLiteral("投票を送信中…");
inline const QString VOTE_SENT_TEXT = QStringLiteral("投票しました。");
inline const QString VOTE_FETCH_FAILED_PREFIX = QStringLiteral("評価を取得できませんでした: ");
inline const QString VOTE_SEND_FAILED_PREFIX = QStringLiteral("投票できませんでした: ");
inline const QString VOTE_FORMAT_ERROR = QStringLiteral("投票データ形式が不正です。");
inline const QString VOTE_REFUSED_TEXT = QStringLiteral("投票できませんでした。");

// The two votes the service takes.
inline const QString VOTE_BUY = QStringLiteral("buy");
inline const QString VOTE_SELL = QStringLiteral("sell");

// The shares and total of one vote-summary reply.
struct VoteSummary {
    double buy_pct = 0;
    double sell_pct = 0;
    QString total; // display text, see core::vote_total_text
};

struct VoteSummaryResult {
    std::optional<VoteSummary> summary;
    QString failure;

    bool ok() const { return summary.has_value(); }
};

// Reads the JSON value of a summary reply, which must be an object. The
// shares are `buy_pct` and `sell_pct` through core::_num, 0 when a member
// is missing or holds no number; `total` is core::vote_total_text of the
// `total` member. No other member counts, `ok` and `error` included.
VoteSummaryResult readVoteSummary(const Json& value);

// "買いたい <buy>% / 売りたい <sell>%", shares by core::format_vote_pct.
QString voteResultText(const VoteSummary& summary);

// "投票数 <total>".
QString voteCountText(const VoteSummary& summary);

// The UTF-8 body of a vote: {"code": "<code>", "vote": "<vote>"}, one space
// after each colon and after the comma, strings escaped as RFC 8259 asks
// and no further (see core::jsonStringLiteral).
QByteArray voteBody(const QString& code, const QString& vote);

struct VoteSendOutcome {
    bool ok = false;
    QString failure; // empty on success
};

// Judges the reply to a vote. The service may answer a vote with an empty
// or non-JSON body, so this is lenient where readJsonReply is strict.
// - The reply reports an error: the body, decoded with U+FFFD for broken
//   UTF-8 (core::decodeUtf8Lenient) and not trimmed, cut to its first 160
//   code points; when the body is empty, `errorString`; when that is empty
//   too, "通信エラー".
// - Otherwise the body, decoded the same way and trimmed of white space,
//   is a success when empty, when not JSON, or when it is any JSON value
//   but an object whose `ok` is the literal false. Such an object fails
//   with the text (core::jsonText) of its `error` member if that has a
//   value, else of its `message` member if that has one, else
//   "投票できませんでした。".
VoteSendOutcome readVoteSendReply(bool replyHasError, const QString& errorString,
                                  const QByteArray& body);

} // namespace tickora::market
