#pragma once

#include "core/json_reader.h"
#include "core/number_format.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tickora::market {

using core::Json;

inline const QString kVoteResultEmptyText =
    QStringLiteral("買いたい %1% / 売りたい %1%").arg(core::kNoValue);
inline const QString kVoteCountEmptyText = QStringLiteral("投票数 ") + core::kNoValue;
inline const QString kVoteLoadingText = QStringLiteral("評価を取得中…");
inline const QString kVoteSendingText = QStringLiteral("投票を送信中…");
inline const QString kVoteSentText = QStringLiteral("投票しました。");
inline const QString kVoteFetchFailedPrefix = QStringLiteral("評価を取得できませんでした: ");
inline const QString kVoteSendFailedPrefix = QStringLiteral("投票できませんでした: ");
inline const QString kVoteFormatError = QStringLiteral("投票データ形式が不正です。");
inline const QString kVoteRefusedText = QStringLiteral("投票できませんでした。");

// The two votes the service takes.
inline const QString kVoteBuy = QStringLiteral("buy");
inline const QString kVoteSell = QStringLiteral("sell");

// The shares and total of one vote-summary reply.
struct VoteSummary {
    double buyPct = 0;
    double sellPct = 0;
    QString total; // display text, see core::voteTotalText
};

struct VoteSummaryResult {
    std::optional<VoteSummary> summary;
    QString failure;

    bool ok() const { return summary.has_value(); }
};

// Reads the JSON value of a summary reply, which must be an object. The
// shares are `buy_pct` and `sell_pct` through core::readNumber, 0 when a member
// is missing or holds no number; `total` is core::voteTotalText of the
// `total` member. No other member counts, `ok` and `error` included.
VoteSummaryResult readVoteSummary(const Json& value);

// "買いたい <buy>% / 売りたい <sell>%", shares by core::formatVotePct.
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
