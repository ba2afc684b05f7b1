// Vote replies: the summary with its two display texts, the judgement of a
// vote's reply (strict or lenient, with or without a reported error), and
// the body the program sends, which must read back as what it was given.

#include "core/json_reader.h"
#include "core/lenient_utf8.h"
#include "core/text.h"
#include "fuzz_check.h"
#include "market/vote.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdint>

using tickora::core::Json;
namespace core = tickora::core;
namespace market = tickora::market;

namespace {

const QString kRefused = QStringLiteral("投票できませんでした。");

void checkSummary(const Json& v)
{
    const market::VoteSummaryResult result = market::readVoteSummary(v);
    if (!v.is_object()) {
        FUZZ_CHECK(!result.ok());
        FUZZ_CHECK(result.failure == market::kVoteFormatError);
        return;
    }
    FUZZ_CHECK(result.ok());
    const market::VoteSummary& s = *result.summary;
    FUZZ_CHECK(std::isfinite(s.buyPct) && std::isfinite(s.sellPct));
    const QString shares = market::voteResultText(s);
    FUZZ_CHECK_MSG(shares.startsWith(QStringLiteral("買いたい ")) &&
                       shares.contains(QStringLiteral("% / 売りたい ")) &&
                       shares.endsWith(QLatin1Char('%')),
                   shares);
    const QString count = market::voteCountText(s);
    FUZZ_CHECK_MSG(count == QStringLiteral("投票数 ") + s.total, count);
    FUZZ_CHECK(!s.total.isEmpty());

    // A numeric total is a grouped whole number.
    const auto total = v.find("total");
    if (total != v.end() && total->is_number()) {
        static const QRegularExpression grouped(
            QStringLiteral(R"(^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})*)$)"));
        FUZZ_CHECK_MSG(grouped.match(s.total).hasMatch(), s.total);
    }
}

void checkSendReply(bool hasError, const QByteArray& body)
{
    const market::VoteSendOutcome out =
        market::readVoteSendReply(hasError, QStringLiteral("err"), body);
    FUZZ_CHECK(out.ok == out.failure.isEmpty());
    if (hasError) {
        // The body's first 160 code points, untrimmed.
        FUZZ_CHECK(!out.ok);
        if (body.isEmpty()) {
            FUZZ_CHECK(out.failure == QLatin1String("err"));
        } else {
            const QString decoded = core::decodeUtf8Lenient(body);
            FUZZ_CHECK(core::codePointLength(out.failure) <= 160);
            FUZZ_CHECK(decoded.startsWith(out.failure));
            FUZZ_CHECK(core::codePointLength(out.failure) ==
                       std::min<qsizetype>(160, core::codePointLength(decoded)));
        }
        return;
    }
    // Without an error only an object whose `ok` is the literal false fails.
    const QString trimmed = core::trimWhitespace(core::decodeUtf8Lenient(body));
    const core::JsonRead read = core::readJson(trimmed.toUtf8());
    const bool refused = read.ok() && read.value->is_object() && read.value->contains("ok") &&
                         (*read.value)["ok"].is_boolean() && !(*read.value)["ok"].get<bool>();
    FUZZ_CHECK(out.ok == !refused);
    if (refused && !read.value->contains("error") && !read.value->contains("message"))
        FUZZ_CHECK(out.failure == kRefused);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const core::JsonRead read = core::readJson(bytes);
    if (read.ok())
        checkSummary(*read.value);

    checkSendReply(false, bytes);
    if (size > 0)
        checkSendReply((data[0] & 1) != 0, bytes.mid(1));
    FUZZ_CHECK(market::readVoteSendReply(true, QString(), QByteArray()).failure ==
               QStringLiteral("通信エラー"));

    // The body sent for a vote reads back as its code and vote.
    const QString code = core::decodeUtf8Lenient(bytes);
    const QByteArray sent = market::voteBody(code, market::kVoteBuy);
    const core::JsonRead back = core::readJson(sent);
    FUZZ_CHECK_MSG(back.ok(), back.error);
    FUZZ_CHECK(back.value->is_object() && back.value->size() == 2);
    FUZZ_CHECK(core::toQString((*back.value)["code"].get<std::string>()) == code);
    FUZZ_CHECK((*back.value)["vote"] == "buy");
    FUZZ_CHECK(sent.startsWith("{\"code\": \"") && sent.endsWith("\", \"vote\": \"buy\"}"));
    return 0;
}
