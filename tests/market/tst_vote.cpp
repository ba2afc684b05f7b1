/*
 * Feeds hand-written server replies to the vote readers and compares the Japanese texts or the
 * outcome that results. It also checks the bytes of the body that a vote is sent with. Each slot
 * whose name ends in _data fills a table, and Qt Test runs the slot of the same name once per row,
 * with QFETCH picking the columns by name. The slots share no state, so a row can be added or
 * removed on its own.
 */
#include "json.h"
#include "market/vote.h"

#include <QTest>

using namespace tickora::market;
using tickora::test::parsed;

namespace {

// Decodes before repeating, so the count is of whole copies: "a😀" 80 times is 160 code points but
// 240 UTF-16 units.
QString repeated(const char* utf8, int times)
{
    return QString::fromUtf8(utf8).repeated(times);
}

} // namespace

class TestVote : public QObject {
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("count");
        QTest::newRow("shares and total")
            << QByteArray(R"({"buy_pct": 62.5, "sell_pct": 37.5, "total": 1234})")
            << "買いたい 62.5% / 売りたい 37.5%"
            << "投票数 1,234";
        // A share sent as text is shown like a number. A null share and a missing total both count
        // as 0.
        QTest::newRow("text share, null share, no total")
            << QByteArray(R"({"buy_pct": "60", "sell_pct": null})") << "買いたい 60% / 売りたい 0%"
            << "投票数 0";
        // The "ok" member has no say in a summary, unlike in the reply to a sent vote. An object
        // without shares reads as zeros.
        QTest::newRow("ok false is no failure")
            << QByteArray(R"({"ok": false, "error": "no such code"})")
            << "買いたい 0% / 売りたい 0%"
            << "投票数 0";
        // 66.666667 keeps six significant digits and becomes 66.6667. The text "1234" is grouped
        // just as the number is.
        QTest::newRow("six significant digits")
            << QByteArray(R"({"buy_pct": 66.666667, "sell_pct": 33.333333, "total": "1234"})")
            << "買いたい 66.6667% / 売りたい 33.3333%"
            << "投票数 1,234";
        // "6割" begins with a digit but must not read as 6. The total 12.9 loses its fraction and
        // is not rounded up to 13.
        QTest::newRow("unreadable share is 0")
            << QByteArray(R"({"buy_pct": "6割", "sell_pct": [40], "total": 12.9})")
            << "買いたい 0% / 売りたい 0%"
            << "投票数 12";
        // Text that is not a number is shown as it came, without digit grouping.
        QTest::newRow("text total with letters")
            << QByteArray(R"({"total": "約1200"})") << "買いたい 0% / 売りたい 0%"
            << "投票数 約1200";
        QTest::newRow("empty text total")
            << QByteArray(R"({"total": ""})") << "買いたい 0% / 売りたい 0%"
            << "投票数 0";
        QTest::newRow("true total")
            << QByteArray(R"({"total": true})") << "買いたい 0% / 売りたい 0%"
            << "投票数 1";
    }
    void summary()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        QFETCH(QString, count);
        const VoteSummaryResult read = readVoteSummary(parsed(reply));
        // QVERIFY2 leaves the slot when it fails, so the summary is dereferenced only after a
        // successful read.
        QVERIFY2(read.ok(), qPrintable(read.failure));
        QCOMPARE(voteResultText(*read.summary), result);
        QCOMPARE(voteCountText(*read.summary), count);
    }

    // These are all valid JSON, but the top level is not an object. The array is refused even
    // though it holds a usable object.
    void summaryMustBeAnObject_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("array") << QByteArray(R"([{"buy_pct": 50}])");
        QTest::newRow("text") << QByteArray(R"("50")");
        QTest::newRow("null") << QByteArray("null");
    }
    void summaryMustBeAnObject()
    {
        QFETCH(QByteArray, reply);
        const VoteSummaryResult read = readVoteSummary(parsed(reply));
        QVERIFY(!read.ok());
        QCOMPARE(kVoteFetchFailedPrefix + read.failure,
                 QStringLiteral("評価を取得できませんでした: 投票データ形式が不正です。"));
    }

    // The comparison is byte for byte, so it also fixes the order, code before vote, and the
    // single space after each colon and comma.
    void body_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("vote");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("7203 buy") << "7203"
                                  << "buy" << QByteArray(R"({"code": "7203", "vote": "buy"})");
        QTest::newRow("130A sell") << "130A"
                                   << "sell" << QByteArray(R"({"code": "130A", "vote": "sell"})");
        QTest::newRow("quote and backslash")
            << "a\"b\\c"
            << "buy" << QByteArray("{\"code\": \"a\\\"b\\\\c\", \"vote\": \"buy\"}");
        QTest::newRow("control characters")
            << QString::fromUtf8("\t\n\x01\x1f") << "buy"
            << QByteArray("{\"code\": \"\\t\\n\\u0001\\u001f\", \"vote\": \"buy\"}");
        QTest::newRow("non-ASCII and slash as themselves")
            << QString::fromUtf8("ト/😀") << "buy"
            << QByteArray("{\"code\": \"\xe3\x83\x88/\xf0\x9f\x98\x80\", \"vote\": \"buy\"}");
    }
    void body()
    {
        QFETCH(QString, code);
        QFETCH(QString, vote);
        QFETCH(QByteArray, expected);
        const QByteArray body = voteBody(code, vote);
        QCOMPARE(body, expected);
        // Reading the body back shows that the escapes restore the original texts, independently
        // of the expected literal.
        const Json back = parsed(body);
        QCOMPARE(tickora::core::toQString(back["code"].get<std::string>()), code);
        QCOMPARE(tickora::core::toQString(back["vote"].get<std::string>()), vote);
    }

    void bodyFor7203BuyIs31Bytes() { QCOMPARE(voteBody("7203", kVoteBuy).size(), 31); }

    // Without a transport error, a vote is refused only if the body is a JSON object whose "ok" is
    // the value false; anything else counts as sent. With a transport error it always fails, and
    // the body is shown as plain text.
    void sendReply_data()
    {
        QTest::addColumn<bool>("replyHasError");
        QTest::addColumn<QString>("errorString");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("failure");
        const QString refused = QStringLiteral("投票できませんでした。");
        const QString r(QChar(0xFFFD));

        QTest::newRow("200 OK text") << false << "" << QByteArray("OK") << true << "";
        QTest::newRow("200 empty") << false << "" << QByteArray() << true << "";
        QTest::newRow("200 white space only")
            << false << "" << QByteArray(" \r\n\xe3\x80\x80") << true << "";
        QTest::newRow("200 ok true") << false << "" << QByteArray(R"({"ok": true})") << true << "";
        // The text "false" here and the number 0 in the next row are not the JSON value false, so
        // both count as sent.
        QTest::newRow("ok the text false")
            << false << "" << QByteArray(R"({"ok": "false"})") << true << "";
        QTest::newRow("ok 0") << false << "" << QByteArray(R"({"ok": 0, "error": "x"})") << true
                              << "";
        QTest::newRow("array holding false") << false << "" << QByteArray("[false]") << true << "";
        QTest::newRow("ok false, only message")
            << false << "" << QByteArray(R"({"ok": false, "message": "受付時間外です"})") << false
            << QString::fromUtf8("受付時間外です");
        QTest::newRow("error null, message text")
            << false << "" << QByteArray(R"({"ok": false, "error": null, "message": "m"})") << false
            << "m";
        QTest::newRow("error wins over message")
            << false << "" << QByteArray(R"({"ok": false, "error": "e", "message": "m"})") << false
            << "e";
        // An empty text and the number 0 both count as no reason, and other members such as "x"
        // are not searched. The fixed text is what remains.
        QTest::newRow("empty members give the fixed text")
            << false << "" << QByteArray(R"({"ok": false, "error": "", "message": 0, "x": "y"})")
            << false << refused;
        QTest::newRow("ok false alone")
            << false << "" << QByteArray(R"({"ok": false})") << false << refused;
        QTest::newRow("number error")
            << false << "" << QByteArray(R"({"ok": false, "error": 429})") << false << "429";
        QTest::newRow("fraction message")
            << false << "" << QByteArray(R"({"ok": false, "error": [], "message": 1.5})") << false
            << "1.5";
        // An object is written out compactly, so the space after its colon disappears.
        QTest::newRow("object error")
            << false << "" << QByteArray(R"({"ok": false, "error": {"code": "E1"}})") << false
            << R"({"code":"E1"})";
        // The first three bytes are U+3000, which JSON does not accept as white space. Without the
        // trimming the parse would fail and this refusal would count as sent.
        QTest::newRow("trimmed before reading")
            << false << "" << QByteArray("\xe3\x80\x80\n{\"ok\": false}\t") << false << refused;
        QTest::newRow("byte-order mark makes it no JSON")
            << false << "" << QByteArray("\xef\xbb\xbf{\"ok\": false}") << true << "";
        // The stray byte becomes U+FFFD instead of failing the parse, so the refusal and the rest
        // of its text survive.
        QTest::newRow("broken UTF-8 inside the error text")
            << false << "" << QByteArray("{\"ok\": false, \"error\": \"a\xff\"}") << false
            << "a" + r;

        QTest::newRow("500 long body cut to 160 code points")
            << true << "Internal Server Error" << repeated("エ", 300).toUtf8() << false
            << repeated("エ", 160);
        // The 300 code points are cut to 160, which is 80 copies. Counting UTF-16 units instead
        // would stop after 53 copies and one more "a".
        QTest::newRow("500 cut counts surrogate pairs as one")
            << true << "Internal Server Error" << repeated("a😀", 150).toUtf8() << false
            << repeated("a😀", 80);
        QTest::newRow("500 body kept untrimmed")
            << true << "Internal Server Error" << QByteArray("  busy \n") << false << "  busy \n";
        QTest::newRow("500 JSON body shown, not read")
            << true << "Internal Server Error" << QByteArray(R"({"ok": false, "error": "e"})")
            << false << R"({"ok": false, "error": "e"})";
        // The literal is split because "\x83A" would be read as one longer hex escape. The cut-off
        // sequence e3 83 gives a single replacement character, not two.
        QTest::newRow("500 broken UTF-8 body") << true << "Internal Server Error"
                                               << QByteArray("\xe3\x83"
                                                             "A\xff")
                                               << false << r + "A" + r;
        QTest::newRow("500 empty body")
            << true << "Internal Server Error" << QByteArray() << false << "Internal Server Error";
        // Last resort: the body comes first, then the error string, then this fixed text.
        QTest::newRow("no body, no error text")
            << true << "" << QByteArray() << false << QString::fromUtf8("通信エラー");
    }
    void sendReply()
    {
        QFETCH(bool, replyHasError);
        QFETCH(QString, errorString);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, failure);
        const VoteSendOutcome outcome = readVoteSendReply(replyHasError, errorString, body);
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.failure, failure);
    }

    void failureTexts()
    {
        QCOMPARE(kVoteSendFailedPrefix + readVoteSendReply(false, "", R"({"ok": false})").failure,
                 QStringLiteral("投票できませんでした: 投票できませんでした。"));
    }
};

// No application object is created, so the functions tested here have to work without one.
QTEST_APPLESS_MAIN(TestVote)
#include "tst_vote.moc"
