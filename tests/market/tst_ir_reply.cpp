// The streamed IR reply reader against the reading through the whole value:
// readJson, then the envelope check, then irItemsFromEnvelope.

#include "core/json_reader.h"
#include "market/ir_item.h"
#include "market/ir_reply.h"

#include <QTest>
#include <cmath>
#include <string>

using namespace tickora::market;
using tickora::core::Json;

namespace {

// A raw score as a text that tells every stored kind apart: the type, the
// compact text and, for a float, its exact value with its sign.
QString scoreText(const std::optional<Json>& score)
{
    // Missing and null must differ here, since a null importance_score is stored and hides the
    // other score.
    if (!score)
        return QStringLiteral("absent");
    QString text =
        QString::fromUtf8(score->type_name()) + u' ' + QString::fromStdString(score->dump());
    // The type name is "number" for integers and floats alike, so this addition also tells the two
    // apart. Seventeen significant digits are enough to identify a double exactly.
    if (score->is_number_float()) {
        const double d = score->get<double>();
        // The sign is asked for with signbit because -0.0 compares equal to 0.0 and a plain
        // comparison would miss it.
        text += u' ' + QString::number(d, 'g', 17) +
                (std::signbit(d) ? QStringLiteral(" negative") : QString());
    }
    return text;
}

// Every field of every item, one line each.
QStringList itemLines(const QList<IrItem>& items)
{
    // One text per item lets the comparison report the index of the first item that differs. The
    // separator is a control character, so that ordinary field text does not blur the borders
    // between fields.
    QStringList lines;
    for (const IrItem& item : items) {
        lines.append(QStringList{item.id, item.title, item.body, item.url, item.priority,
                                 item.publishedAt, item.code, scoreText(item.score)}
                         .join(u'\x1f'));
    }
    return lines;
}

QByteArray nested(const QByteArray& open, const QByteArray& inner, const QByteArray& close,
                  int depth)
{
    // A depth of 0 gives the inner text alone. The result is valid JSON only if the two brackets
    // match, and with an empty inner text only for arrays.
    return open.repeated(depth) + inner + close.repeated(depth);
}

} // namespace

// Two readers get the same bytes: readIrReplyWhole() sets the expectation and readIrReply() must
// match it in error and items. A new rule for items therefore has to reach both, and a row here is
// enough to compare them.
class TestIrReply : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheWholeValueDoes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Whether the reply is accepted, as a check of the table itself.
        QTest::addColumn<bool>("accepted");

        // Without the accepted column, a row broken by a typing slip would be refused by both
        // readers and pass unnoticed.
        const auto row = [](const char* name, const QByteArray& reply, bool accepted) {
            QTest::newRow(name) << reply << accepted;
        };
        row("plain list",
            R"({"ok":true,"items":[{"id":"a","title":"T","type":"important_ir"},)"
            R"({"code":"7203.T","title":"Q","published_at":"P","link":"L","summary":"S",)"
            R"("importance_score":96}]})",
            true);
        row("empty list", R"({"items":[]})", true);
        // Under the fallback the last type counts, so "f" is dropped and "g" kept. A type that is
        // an array or object does not match, even with the right text inside, and the last entry
        // has no ID.
        row("fallback types",
            R"({"items":[{"id":"a","type":"important_ir"},{"id":"b","type":"IMPORTANT_IR"},)"
            R"({"id":"c","type":["important_ir"]},{"id":"d"},{"id":"e","type":null},)"
            R"({"id":"f","type":"important_ir","type":"update"},)"
            R"({"id":"g","type":"update","type":"important_ir"},)"
            R"({"id":"h","type":{"type":"important_ir"}},{"type":"important_ir"}]})",
            true);

        // The envelope, where a member named twice keeps its last value.
        row("items twice, last kept", R"({"items":[{"id":"a"}],"items":[{"id":"b"}]})", true);
        // Items already collected from the first list must not make the reply acceptable once a
        // later value replaces them.
        row("items twice, last no array", R"({"items":[{"id":"a"}],"items":{}})", false);
        row("items twice, first no array", R"({"items":5,"items":[{"id":"b"}]})", true);
        // The inner "items" belongs to the replaced object and must not be taken for the list of
        // the envelope.
        row("items twice, first an object",
            R"({"items":{"items":[{"id":"x"}]},"items":[{"id":"b"}]})", true);
        // The refusal arrives after the items, so a reader cannot hand out items before it has
        // seen the end of the reply.
        row("ok false after items", R"({"items":[{"id":"a"}],"ok":false})", false);
        row("ok false then true", R"({"ok":false,"items":[{"id":"a"}],"ok":true})", true);
        row("ok true then false", R"({"ok":true,"items":[{"id":"a"}],"ok":false})", false);
        // A later value lifts an earlier false, even one that opens an array containing false. As
        // the next rows show, just the boolean false refuses a reply; the text "false", zero and
        // null do not.
        row("ok false then an array", R"({"ok":false,"ok":[false],"items":[{"id":"a"}]})", true);
        row("ok false then an object", R"({"ok":false,"items":[{"id":"a"}],"ok":{}})", true);
        row("ok the text false", R"({"ok":"false","items":[{"id":"a"}]})", true);
        row("ok zero", R"({"ok":0,"items":[{"id":"a"}]})", true);
        row("ok null", R"({"ok":null,"items":[{"id":"a"}]})", true);
        row("ok an object", R"({"ok":{"ok":false},"items":[{"id":"a"}]})", true);
        row("items missing", R"({"ok":true})", false);
        row("items an object", R"({"items":{"0":{"id":"a"}}})", false);
        row("items a text", R"({"items":"[]"})", false);
        row("items null", R"({"items":null})", false);
        // "items" counts at the top level of the reply alone; a reader that matches names without
        // minding the depth would accept this.
        row("items nested elsewhere only",
            R"({"meta":{"items":[{"id":"x"}]},"list":[{"items":[]}]})", false);
        row("top-level array", R"([{"items":[{"id":"a"}]}])", false);
        row("top-level number", "5", false);
        row("top-level text", R"("items")", false);
        row("top-level null", "null", false);
        // Names that matter elsewhere are repeated at depths where they mean nothing: an "ok"
        // inside "meta" and an "id" inside the members of an item.
        row("ignored members around items",
            R"({"meta":{"items":[{"id":"x"}],"ok":false},"items":[{"id":"a","extra":)"
            R"({"id":"no","title":"no"},"more":[{"id":"no"}]}],"tail":[[],{}]})",
            true);

        // Items that are no object, or have no ID.
        row("non-object items",
            R"({"items":[1,"a",null,true,[{"id":"x"}],{"id":"y"},[],{},-0,1e400]})", true);
        // Just the last object yields an ID, "|t||". The one with "|" and "||" joins to bars
        // alone, which counts as none.
        row("items without ID",
            R"({"items":[{},{"id":""},{"id":0,"code":null},{"title":"|"},)"
            R"({"code":"|","url":"||"},{"id":false,"ir_id":[],"key":{}},{"title":"t"}]})",
            true);
        // The order is id, ir_id, key and then the derived ID. In the third item the empty text
        // and the zero are passed over to reach "k".
        row("ID fallbacks",
            R"({"items":[{"ir_id":"b","key":"c"},{"key":"c","code":"7203.T"},)"
            R"({"id":"","ir_id":0,"key":"k"},{"code":"7203.T","title":"Q",)"
            R"("published_at":"P","url":"U","symbol":"S","headline":"H"}]})",
            true);

        // Members named twice within an item, at every depth.
        row("item members twice",
            R"({"items":[{"id":"a","id":"b","title":"x","title":"","importance_score":99,)"
            R"("importance_score":null,"score":5,"code":"1.T","symbol":"2.T","code":7}]})",
            true);
        // The ID is the text of the whole object, so a repeated name resolved differently at any
        // depth would show up in it.
        row("nested members twice",
            R"({"items":[{"id":{"b":1,"a":2,"a":{"y":1,"y":[3,{"z":1,"z":2}]}},)"
            R"("importance_score":{"s":1,"s":2}}]})",
            true);

        // Members of every kind.
        row("numbers as members",
            R"({"items":[{"id":12,"title":1.5,"body":1e21,"url":-0,"code":7203,)"
            R"("published_at":0.1,"priority":2},{"id":-0.0,"ir_id":1e-7,"title":0.0},)"
            R"({"id":18446744073709551616,"title":-9223372036854775808,)"
            R"("body":18446744073709551615,"code":123456789012345678901234567890}]})",
            true);
        // Numbers too large for a double must be accepted and turn out the same in both readers,
        // in a text, a score and nested in a body.
        row("overflowing numbers",
            R"({"items":[{"id":1e400,"title":-1e400,"importance_score":1e400},)"
            R"({"id":"b","score":-1e999,"body":[1e400,-0]},{"id":"c","importance_score":-0}]})",
            true);
        row("booleans and null as members",
            R"({"items":[{"id":true,"title":false,"body":null,"url":true},)"
            R"({"id":"b","priority":true,"code":false,"symbol":true}]})",
            true);
        // Such members become text, so the streaming reader has to collect the complete nested
        // value and not just its first token.
        row("objects and arrays as members",
            R"({"items":[{"id":{"z":"1","a":[1,{"q":null}]},"title":[],"body":{},)"
            R"("url":["u",2.5,true],"code":{"c":"7203.T"},"priority":["HIGH"]}]})",
            true);
        // Covers both sides of the bound at 95, a score given as text, null hiding the second
        // score, and priorities that override the score.
        row("scores",
            R"({"items":[{"id":"a","importance_score":95},{"id":"b","importance_score":94.9},)"
            R"({"id":"c","importance_score":"96","score":99},{"id":"d","score":100},)"
            R"({"id":"e","importance_score":null,"score":100},{"id":"f","score":null},)"
            R"({"id":"g","importance_score":[96],"priority":"Urgent"},)"
            R"({"id":"h","importance_score":99,"priority":"LOW"},)"
            R"({"id":"i","importance_score":1e400},{"id":"j","score":{"v":1}}]})",
            true);
        // The title's escapes are in a plain literal: moc loses its way in a
        // raw string that holds them.
        row("texts",
            R"({"items":[{"id":"\u00e9\ud83d\ude00",)"
            "\"title\":\"\\\"q\\\"\\\\\\n\\t\","
            R"("code":"7203.T.T",)"
            R"("body":"\u0000x","url":"\/"},{"id":"\uFEFFa","title":"\uFEFF"},)"
            R"({"code":".T","title":"t"},{"symbol":"6758.T","title":"重要"}]})",
            true);

        // Values nested deep, inside a member that is read, one that is not,
        // and an envelope member; then one level too deep.
        const QByteArray deep = nested("[", R"({"a":"b"})", "]", 300);
        // The same 300 levels stand in four places: an envelope member, a title, an ignored member
        // and an entry of the list that is no object. The reader must come back to the right level
        // after each.
        row("deep values",
            R"({"meta":)" + deep + R"(,"items":[{"id":"a","title":)" + deep + R"(,"extra":)" +
                deep + "}," + deep + "]}",
            true);
        // With the envelope, the list and the item around them these are 403 levels and accepted;
        // the next row has 603 and is refused. The limit must hold for skipped and collected
        // values alike.
        row("deep objects", R"({"items":[{"id":)" + nested(R"({"k":)", "1", "}", 400) + "}]}",
            true);
        row("too deep", R"({"items":[{"id":)" + nested("[", "", "]", 600) + "}]}", false);

        // Texts that are no JSON.
        row("empty body", "", false);
        row("syntax error", R"({"items":[{"id":"a"},]})", false);
        row("unclosed", R"({"items":[{"id":"a"}])", false);
        // Reading must go on past the closing brace, since anything but white space after it makes
        // the whole reply invalid.
        row("trailing text", R"({"items":[{"id":"a"}]} x)", false);
        row("two values", R"({"items":[]}{"items":[]})", false);
        // A plain literal, because a raw string would pass on the backslash and digits instead of
        // the control byte.
        row("unescaped control character", "{\"items\":[{\"id\":\"a\x01\"}]}", false);
        row("bad escape", R"({"items":[{"id":"\x"}]})", false);
        row("lone surrogate escape", R"({"items":[{"id":"\ud800"}]})", false);
        // Built with an explicit length and joined on, because a C string literal would end at its
        // first NUL.
        const QByteArray nul(1, '\0');
        row("NUL byte", R"({"items":[{"id":"a"}]})" + nul, false);
        row("NUL byte in a text", R"({"items":[{"id":"a)" + nul + R"(b"}]})", false);
        // These bytes are an overlong form of "/", which UTF-8 forbids; a lenient decoder would
        // accept them.
        row("invalid UTF-8", "{\"items\":[{\"id\":\"\xC0\xAF\"}]}", false);
        // The bytes spell U+D800, half of a surrogate pair, which may not appear in UTF-8 on its
        // own.
        row("surrogate as UTF-8", "{\"items\":[{\"id\":\"\xED\xA0\x80\"}]}", false);
        // The mark is not skipped: a reply starting with one is refused.
        row("byte-order mark", "\xEF\xBB\xBF{\"items\":[{\"id\":\"a\"}]}", false);
        row("number beyond its grammar", R"({"items":[{"id":01}]})", false);
    }

    void readsAsTheWholeValueDoes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        // The explicit size keeps NUL bytes in view, where a length found by searching for the end
        // would hide them. The view borrows from reply, which outlives it here.
        const std::string_view bytes(reply.constData(), size_t(reply.size()));
        // Acceptance may not depend on the fallback, as that just filters the items; one accepted
        // value therefore serves both rounds.
        for (const bool fallback : {false, true}) {
            const IrReplyRead expected = readIrReplyWhole(bytes, fallback);
            const IrReplyRead streamed = readIrReply(bytes, fallback);
            // Checked first, so a wrong table entry or whole-value reader is reported before any
            // difference between the two readers.
            QCOMPARE(expected.ok(), accepted);
            QCOMPARE(streamed.error, expected.error);
            QCOMPARE(itemLines(streamed.items), itemLines(expected.items));
        }
    }

    // The comparison above holds for any reader that agrees with the whole
    // value; these pin down what both give for a fallback and for names
    // given twice.
    void keepsImportantIrAndLastValues()
    {
        const QByteArray reply =
            R"({"items":[{"id":"a","type":"important_ir"},{"id":"b","type":"update"}]})";
        const std::string_view bytes(reply.constData(), size_t(reply.size()));
        // Without the fallback the type is ignored and both items count.
        QCOMPARE(readIrReply(bytes, false).items.size(), 2);
        QCOMPARE(readIrReply(bytes, true).items.size(), 1);
        QCOMPARE(readIrReply(bytes, true).items[0].id, QStringLiteral("a"));

        const QByteArray twice = R"({"items":[{"id":"a","id":"b"}],"items":[{"id":"c","id":"d"}]})";
        const IrReplyRead read =
            readIrReply(std::string_view(twice.constData(), size_t(twice.size())), false);
        QCOMPARE(read.items.size(), 1);
        // The last list wins and within it the last ID, so "a", "b" and "c" are all replaced.
        QCOMPARE(read.items[0].id, QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(TestIrReply)
#include "tst_ir_reply.moc"
