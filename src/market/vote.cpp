/*
 * Turns the service's vote replies into values and display text, and builds the body of a vote to
 * send. For a summary, readVoteSummary yields either a VoteSummary or a failure text, and the two
 * text functions format the former. For a vote, voteBody makes the request and readVoteSendReply
 * judges the answer. The functions share no state, and bad input comes back as a failure text in
 * the result.
 */
#include "market/vote.h"

#include "core/json_text.h"
#include "core/lenient_utf8.h"
#include "core/number_format.h"
#include "core/text.h"
#include "market/service_client.h"

namespace tickora::market {

namespace {

// How much of an error body a failure shows.
constexpr qsizetype kErrorBodyCodePoints = 160;

double shareOf(const Json& summary, std::string_view name)
{
    const Json* m = core::member(summary, name);
    return m ? core::readNumber(*m).value_or(0.0) : 0.0;
}

} // namespace

// Fails only when the value is not an object. An object with only "buy_pct": 60 still succeeds,
// with buyPct 60 and sellPct 0.
VoteSummaryResult readVoteSummary(const Json& value)
{
    if (!value.is_object())
        return {std::nullopt, kVoteFormatError};
    VoteSummary s;
    s.buyPct = shareOf(value, "buy_pct");
    s.sellPct = shareOf(value, "sell_pct");
    // The member pointer is passed on as it is, null when `total` is missing, so voteTotalText
    // picks the text for that case.
    s.total = core::voteTotalText(core::member(value, "total"));
    return {std::move(s), QString()};
}

QString voteResultText(const VoteSummary& summary)
{
    return QStringLiteral("買いたい ") + core::formatVotePct(summary.buyPct) +
           QStringLiteral("% / 売りたい ") + core::formatVotePct(summary.sellPct) +
           QStringLiteral("%");
}

QString voteCountText(const VoteSummary& summary)
{
    return QStringLiteral("投票数 ") + summary.total;
}

QByteArray voteBody(const QString& code, const QString& vote)
{
    // Named locals, because the string views below point into their buffers.
    const QByteArray codeUtf8 = code.toUtf8();
    const QByteArray voteUtf8 = vote.toUtf8();
    std::string body = "{\"code\": ";
    body +=
        core::jsonStringLiteral(std::string_view(codeUtf8.constData(), size_t(codeUtf8.size())));
    body += ", \"vote\": ";
    body +=
        core::jsonStringLiteral(std::string_view(voteUtf8.constData(), size_t(voteUtf8.size())));
    body += '}';
    return QByteArray(body.data(), qsizetype(body.size()));
}

VoteSendOutcome readVoteSendReply(bool replyHasError, const QString& errorString,
                                  const QByteArray& body)
{
    if (replyHasError) {
        // The body is not trimmed here, so one holding just a space is shown as it is and does not
        // fall back to errorString.
        if (!body.isEmpty())
            return {false,
                    core::leftCodePoints(core::decodeUtf8Lenient(body), kErrorBodyCodePoints)};
        return {false, errorString.isEmpty() ? kNetworkErrorText : errorString};
    }

    const QString text = core::trimWhitespace(core::decodeUtf8Lenient(body));
    if (text.isEmpty())
        return {true, QString()};
    const core::JsonRead read = core::readJson(text.toUtf8());
    if (!read.ok())
        return {true, QString()};
    const Json& value = *read.value;
    const Json* ok = core::member(value, "ok");
    // The type check must come before get<bool>(). An `ok` of 0 or "false" is not a boolean and so
    // counts as success.
    if (!ok || !ok->is_boolean() || ok->get<bool>())
        return {true, QString()};
    if (const Json* reason = core::firstWithValue(value, {"error", "message"}))
        return {false, core::jsonText(*reason)};
    return {false, kVoteRefusedText};
}

} // namespace tickora::market
