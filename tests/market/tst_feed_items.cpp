/*
 * Checks how raw feed JSON becomes IR items and notices, and how these become balloon texts.
 * Single objects go through the normalizers, which pick the first member with a value, fill in
 * defaults and convert to text. Lists go through an envelope holding an "items" array, where
 * entries are filtered, given IDs and, for notices, cut to 50. The two feeds look alike but differ
 * in where an ID is derived and which members are read, so a rule proved for one must not be
 * assumed for the other.
 */
#include "alerts/announcement.h"
#include "json.h"
#include "market/ir_item.h"
#include "market/news_item.h"

#include <QTest>

using namespace tickora::alerts;
using namespace tickora::market;
using tickora::core::Json;
using tickora::test::parsed;

namespace {

// Wraps a list in an accepted reply, so the list tests can state just the items.
Json envelopeOf(const Json& items)
{
    return Json{{"ok", true}, {"items", items}};
}

// Keeps a missing score ("absent") apart from a stored JSON null ("null"). A text score keeps its
// quotes, which shows that the raw value was stored and not a number read from it.
QString scoreText(const std::optional<Json>& score)
{
    return score ? QString::fromStdString(score->dump()) : QStringLiteral("absent");
}

// Order and repeats are kept, so a comparison of the IDs also checks both.
QStringList irIds(const QList<IrItem>& items)
{
    QStringList ids;
    for (const IrItem& item : items)
        ids.append(item.id);
    return ids;
}

QStringList newsIds(const QList<NewsItem>& items)
{
    QStringList ids;
    for (const NewsItem& item : items)
        ids.append(item.id);
    return ids;
}

// Counts pieces and not UTF-16 units, so an emoji repeated once adds two units.
QString repeated(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

} // namespace

class TestFeedItems : public QObject {
    Q_OBJECT

private slots:
    void normalizesIrItem_data()
    {
        // The values of each row below follow the order of these columns, and the test fetches
        // them by name.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("score");

        // Where both scores are given, importance_score is taken and score ignored. The priority
        // is put in lower case and ".T" leaves the code.
        QTest::newRow("first members")
            << QByteArray(R"({"id":"A1","title":"決算","body":"B","url":"https://x/1",)"
                          R"("priority":"HIGH","published_at":"2024-05-10 15:00",)"
                          R"("code":"7203.T","importance_score":96.5,"score":10})")
            << "A1"
            << "決算"
            << "B"
            << "https://x/1"
            << "high"
            << "2024-05-10 15:00"
            << "7203"
            << "96.5";
        // With no priority given, the score decides: 90 is below the bound of 95, hence "normal".
        // The plain score member serves because importance_score is missing.
        QTest::newRow("second members")
            << QByteArray(R"({"ir_id":"B2","headline":"H","summary":"S","link":"L",)"
                          R"("publishedAt":"P","symbol":"6758.T","score":90})")
            << "B2"
            << "H"
            << "S"
            << "L"
            << "normal"
            << "P"
            << "6758"
            << "90";
        // The numeric key 7 becomes the text "7", and time is preferred to datetime.
        QTest::newRow("third members")
            << QByteArray(
                   R"({"key":7,"subject":"Su","description":"D","time":"T","datetime":"DT"})")
            << "7"
            << "Su"
            << "D"
            << ""
            << "normal"
            << "T"
            << ""
            << "absent";
        // An empty text and a null are both passed over until datetime supplies a value. The
        // missing title gets its default.
        QTest::newRow("datetime last")
            << QByteArray(R"({"id":"x","published_at":"","publishedAt":null,"datetime":"DT"})")
            << "x"
            << "重要IR"
            << ""
            << ""
            << "normal"
            << "DT"
            << ""
            << "absent";
        // Empty text, zero, false, empty array and empty object all count as no value, so the
        // search goes on to the next name instead of stopping at a member that merely exists.
        QTest::newRow("members without a value are passed over")
            << QByteArray(R"({"id":"","ir_id":0,"key":"K","title":false,"headline":[],)"
                          R"("subject":"S","body":{},"summary":0.0,"description":"D"})")
            << "K"
            << "S"
            << "D"
            << ""
            << "normal"
            << ""
            << ""
            << "absent";
        // Without an ID member, the ID is joined from raw members with "|": code first, title
        // second, url last. It uses the code as sent, so ".T" stays in the ID while the item's own
        // code loses it. Stripping it earlier would change the IDs.
        QTest::newRow("derived ID keeps .T")
            << QByteArray(R"({"code":"7203.T","title":"Q"})") << "7203.T|Q||"
            << "Q"
            << ""
            << ""
            << "normal"
            << ""
            << "7203"
            << "absent";
        // The alternative names fill the item's fields but do not count for the ID. With code,
        // title and url missing the ID is empty, although the item has a title, link, date and
        // code.
        QTest::newRow("derived ID from raw members only")
            << QByteArray(R"({"symbol":"7203","headline":"H","publishedAt":"P","link":"L"})") << ""
            << "H"
            << ""
            << "L"
            << "normal"
            << "P"
            << "7203"
            << "absent";
        // The code 0 has no value and leaves its place empty. One filled place is enough for an
        // ID, and the separators stay so that places cannot be confused.
        QTest::newRow("derived ID from url alone")
            << QByteArray(R"({"url":"U","code":0})") << "|||U"
            << "重要IR"
            << ""
            << "U"
            << "normal"
            << ""
            << ""
            << "absent";
        // Joining gives six bars and nothing else, which counts as no ID. The title and code
        // themselves are kept as sent.
        QTest::newRow("derived ID of separators only is empty")
            << QByteArray(R"({"title":"||","code":"|"})") << ""
            << "||"
            << ""
            << ""
            << "normal"
            << ""
            << "|"
            << "absent";
        // An object without members is still normalized, with defaults and an empty ID. Dropping
        // such items is left to the reading of the list.
        QTest::newRow("empty object") << QByteArray("{}") << ""
                                      << "重要IR"
                                      << ""
                                      << ""
                                      << "normal"
                                      << ""
                                      << ""
                                      << "absent";
        // The bound belongs to "high": 95 passes, and 94.9 in a later row does not.
        QTest::newRow("score 95 is high")
            << QByteArray(R"({"id":"a","importance_score":95})") << "a"
            << "重要IR"
            << ""
            << ""
            << "high"
            << ""
            << ""
            << "95";
        // A score sent as text is read as a number for the priority, yet stored unchanged, hence
        // the quotes.
        QTest::newRow("score text 97 is high")
            << QByteArray(R"({"id":"a","importance_score":"97"})") << "a"
            << "重要IR"
            << ""
            << ""
            << "high"
            << ""
            << ""
            << "\"97\"";
        QTest::newRow("score 94.9 is normal")
            << QByteArray(R"({"id":"a","importance_score":94.9})") << "a"
            << "重要IR"
            << ""
            << ""
            << "normal"
            << ""
            << ""
            << "94.9";
        // Scores follow another rule than the text members: importance_score wins by being
        // present, even as null. The 99 is not looked at, so the priority stays "normal" and the
        // stored score is null.
        QTest::newRow("null importance hides score")
            << QByteArray(R"({"id":"a","importance_score":null,"score":99})") << "a"
            << "重要IR"
            << ""
            << ""
            << "normal"
            << ""
            << ""
            << "null";
        // The given value is used even where it contradicts a high score.
        QTest::newRow("given priority wins over score")
            << QByteArray(R"({"id":"a","priority":"Low","importance_score":99})") << "a"
            << "重要IR"
            << ""
            << ""
            << "low"
            << ""
            << ""
            << "99";
        // Zero counts as not given here too, so the score of 99 decides.
        QTest::newRow("priority zero has no value")
            << QByteArray(R"({"id":"a","priority":0,"importance_score":99})") << "a"
            << "重要IR"
            << ""
            << ""
            << "high"
            << ""
            << ""
            << "99";
        // Lower-casing must reach beyond ASCII, or the first letter would stay as it is.
        QTest::newRow("priority full lower-case mapping")
            << QByteArray(R"({"id":"a","priority":"ÜBER"})") << "a"
            << "重要IR"
            << ""
            << ""
            << "über"
            << ""
            << ""
            << "absent";
        // Three ".T" are removed, at the start, in the middle and at the end, while the lower-case
        // ".t" stays: "AB.t".
        QTest::newRow(".T removed everywhere, case-sensitive")
            << QByteArray(R"({"id":"a","code":".TA.TB.t.T"})") << "a"
            << "重要IR"
            << ""
            << ""
            << "normal"
            << ""
            << "AB.t"
            << "absent";
        // Values that are not text are written as compact JSON, with Japanese characters left
        // unescaped.
        QTest::newRow("fraction, boolean and array texts")
            << QByteArray(R"({"id":1.5,"title":true,"body":["x","日本"],"url":{"u":1}})") << "1.5"
            << "true"
            << R"(["x","日本"])"
            << R"({"u":1})"
            << "normal"
            << ""
            << ""
            << "absent";
        // 1e400 does not fit a double and is read as infinity, which becomes the word "Infinity"
        // instead of rejecting the item.
        QTest::newRow("negative integer and huge number")
            << QByteArray(R"({"id":-12,"title":1e400,"code":72030})") << "-12"
            << "Infinity"
            << ""
            << ""
            << "normal"
            << ""
            << "72030"
            << "absent";
        // The minus sign does not make zero a value, so the key is used.
        QTest::newRow("negative zero has no value") << QByteArray(R"({"id":-0,"key":"k"})") << "k"
                                                    << "重要IR"
                                                    << ""
                                                    << ""
                                                    << "normal"
                                                    << ""
                                                    << ""
                                                    << "absent";
    }

    void normalizesIrItem()
    {
        QFETCH(QByteArray, raw);
        const std::optional<IrItem> item = normalizeIrItem(parsed(raw));
        QVERIFY(item);
        QTEST(item->id, "id");
        // irId() works from the raw JSON alone and has to agree with the ID of the normalized
        // item, including the empty one.
        QTEST(irId(parsed(raw)), "id");
        QTEST(item->title, "title");
        QTEST(item->body, "body");
        QTEST(item->url, "url");
        QTEST(item->priority, "priority");
        QTEST(item->publishedAt, "published");
        QTEST(item->code, "code");
        QTEST(scoreText(item->score), "score");
    }

    void nonObjectsAreNoIrItems()
    {
        // An array that holds a valid object is refused as well; the object inside is not
        // unwrapped.
        for (const char* text : {"null", "1", "\"a\"", "[]", "[{\"id\":\"a\"}]", "true"}) {
            QVERIFY2(!normalizeIrItem(parsed(text)), text);
            QCOMPARE(irId(parsed(text)), QString());
        }
    }

    void takesIrItemsFromEnvelope_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QStringList>("ids");

        // Without the fallback the type is ignored, so "news" stays. Three kinds of entry drop
        // out: non-objects, an object with an empty title only, and one whose headline and symbol
        // cannot form an ID.
        QTest::newRow("primary keeps every object with an ID")
            << QByteArray(R"([{"id":"a"},5,"x",null,[],{"title":""},{"id":"b","type":"news"},)"
                          R"({"headline":"H","symbol":"S"},{"title":"T"}])")
            << false << QStringList{"a", "b", "|T||"};
        // The type must match exactly: other case, a leading space or a missing type drops the
        // item. A matching type does not replace an ID, so the entry with nothing but its type
        // goes too.
        QTest::newRow("fallback takes exact important_ir only")
            << QByteArray(R"([{"id":"a","type":"important_ir"},{"id":"b","type":"Important_IR"},)"
                          R"({"id":"c"},{"id":"d","type":" important_ir"},3,)"
                          R"({"type":"important_ir"},{"type":"important_ir","title":"T"}])")
            << true << QStringList{"a", "|T||"};
        // Repeats are not merged here, so whoever uses the list must expect the same ID twice.
        QTest::newRow("reply order and repeated IDs kept")
            << QByteArray(R"([{"id":"z"},{"id":"a"},{"id":"z"}])") << false
            << QStringList{"z", "a", "z"};
        QTest::newRow("empty") << QByteArray("[]") << true << QStringList{};
    }

    void takesIrItemsFromEnvelope()
    {
        QFETCH(QByteArray, items);
        QFETCH(bool, fallback);
        QTEST(irIds(irItemsFromEnvelope(envelopeOf(parsed(items)), fallback)), "ids");
    }

    void writesIrBalloon_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");

        // The first line is code, title and score, the second the body. The code appears without
        // ".T".
        QTest::newRow("code, title, score, body")
            << QByteArray(R"({"id":"a","code":"7203.T","title":"決算短信",)"
                          R"("importance_score":96.5,"body":"増益"})")
            << QStringLiteral("7203 決算短信｜96.5点\n増益");
        // The text "1234" is read as a number and given a thousands separator.
        QTest::newRow("score formatted as a price")
            << QByteArray(R"({"id":"a","title":"T","score":"1234"})")
            << QStringLiteral("T｜1,234点");
        QTest::newRow("null importance hides score")
            << QByteArray(R"({"id":"a","title":"T","importance_score":null,"score":90})")
            << QStringLiteral("T");
        // A score that cannot be read is left out together with its bar and unit, as a null one
        // is.
        QTest::newRow("unreadable score")
            << QByteArray(R"({"id":"a","title":"T","score":"abc"})") << QStringLiteral("T");
        // Zero is a real score here, although a zero counts as no value in members such as the ID
        // or priority.
        QTest::newRow("zero score shown")
            << QByteArray(R"({"id":"a","title":"T","importance_score":0})")
            << QStringLiteral("T｜0点");
        // With no body there is no line break either, so the balloon does not end in an empty
        // line.
        QTest::newRow("defaults give one line")
            << QByteArray(R"({"id":"a"})") << QStringLiteral("重要IR");
    }

    void writesIrBalloon()
    {
        QFETCH(QByteArray, raw);
        QTEST(irBalloonText(*normalizeIrItem(parsed(raw))), "text");
    }

    void cutsIrBalloonBodyByCodePoints()
    {
        // 200 characters, the 120th an emoji of two UTF-16 units.
        const QString body = repeated("a", 119) + QStringLiteral("😀") + repeated("b", 80);
        const Json raw = {{"id", "a"}, {"title", "T"}, {"body", body.toStdString()}};
        // The limit is 120 characters counted as code points: 119 letters and the emoji, which
        // make 121 UTF-16 units. Cutting at 120 units would leave half a surrogate pair.
        QCOMPARE(irBalloonText(*normalizeIrItem(raw)),
                 QStringLiteral("T\n") + repeated("a", 119) + QStringLiteral("😀"));
    }

    void normalizesNotice_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("published");

        // The label is chosen from the type after lower-casing, so "Daily_Pick" finds its text.
        QTest::newRow("first members")
            << QByteArray(R"({"id":"n1","title":"T","body":"B","url":"U","priority":"HIGH",)"
                          R"("type":"Daily_Pick","published_at":"P"})")
            << "n1"
            << "T"
            << "B"
            << "U"
            << "high"
            << "daily_pick"
            << "本日の一押し"
            << "P";
        QTest::newRow("second members")
            << QByteArray(R"({"key":3,"headline":"H","summary":"S","link":"L",)"
                          R"("publishedAt":"P2","type":"ADMIN_MESSAGE"})")
            << "3"
            << "H"
            << "S"
            << "L"
            << "normal"
            << "admin_message"
            << "運営からのお知らせ"
            << "P2";
        // ir_id is not read for notices. The ID stays empty despite the title, because the
        // normalizer does not derive one; buildNewsList() does.
        QTest::newRow("third members")
            << QByteArray(R"({"ir_id":"x","subject":"Su","description":"D","time":"T3",)"
                          R"("type":"update","priority":"Low"})")
            << ""
            << "Su"
            << "D"
            << ""
            << "low"
            << "update"
            << "新機能・アップデート"
            << "T3";
        // Here the feeds differ: an IR item falls back to datetime, a notice does not, and its
        // date stays empty.
        QTest::newRow("datetime is not read") << QByteArray(R"({"datetime":"DT"})") << ""
                                              << "ORIVEX NEWS"
                                              << ""
                                              << ""
                                              << "normal"
                                              << ""
                                              << "ORIVEX NEWS"
                                              << "";
        // An unknown type is kept in lower case, and just the label falls back to the general one.
        QTest::newRow("other type") << QByteArray(R"({"id":"c","type":"Campaign"})") << "c"
                                    << "ORIVEX NEWS"
                                    << ""
                                    << ""
                                    << "normal"
                                    << "campaign"
                                    << "ORIVEX NEWS"
                                    << "";
    }

    void normalizesNotice()
    {
        QFETCH(QByteArray, raw);
        const std::optional<NewsItem> item = normalizeNewsItem(parsed(raw));
        QVERIFY(item);
        QTEST(item->id, "id");
        QTEST(item->title, "title");
        QTEST(item->body, "body");
        QTEST(item->url, "url");
        QTEST(item->priority, "priority");
        QTEST(item->type, "type");
        QTEST(item->label, "label");
        QTEST(item->publishedAt, "published");
        // Each row is also tried wrapped in an array, which must give no item.
        QVERIFY(!normalizeNewsItem(parsed("[" + raw + "]")));
    }

    void buildsNewsList_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QStringList>("ids");

        // Notices derive the ID from type, title, date and url after normalizing. The lower-cased
        // type and the values of headline and link therefore count, unlike for IR items.
        QTest::newRow("derived ID from normalised fields")
            << QByteArray(R"([{"type":"Update","headline":"X","link":"L"}])")
            << QStringList{"update|X||L"};
        // The default title counts too, so a notice with nothing but a date still gets an ID.
        QTest::newRow("derived ID with default title")
            << QByteArray(R"([{"publishedAt":"P"}])") << QStringList{"|ORIVEX NEWS|P|"};
        // The type is compared in lower case but not trimmed, so "important_ir " with its trailing
        // space stays. An item without a type stays as well.
        QTest::newRow("important IR in every case dropped")
            << QByteArray(R"([{"id":"a","type":"important_ir"},{"id":"b","type":"IMPORTANT_IR"},)"
                          R"({"id":"c","type":"Important_Ir"},{"id":"d","type":"important_ir "},)"
                          R"({"id":"e"}])")
            << QStringList{"d", "e"};
        QTest::newRow("non-objects dropped")
            << QByteArray(R"([1,"a",null,{"id":"x"},[{"id":"y"}]])") << QStringList{"x"};
        QTest::newRow("empty") << QByteArray("[]") << QStringList{};
    }

    void buildsNewsList()
    {
        QFETCH(QByteArray, items);
        QTEST(newsIds(buildNewsList(envelopeOf(parsed(items)))), "ids");
    }

    void cutsNewsListAfterDroppingImportantIr()
    {
        Json items = Json::array();
        QStringList expected;
        // Five of the 60 items must be dropped, all of them among the first 50, so the order of
        // dropping and cutting shows in the result.
        const QSet<int> important = {0, 7, 20, 33, 49};
        for (int i = 0; i < 60; ++i) {
            const std::string id = "n" + std::to_string(i);
            if (important.contains(i)) {
                // Odd positions use capitals and even ones lower case, so both spellings are met.
                items.push_back({{"id", id}, {"type", i % 2 ? "IMPORTANT_IR" : "important_ir"}});
            } else {
                items.push_back({{"id", id}, {"type", "update"}});
                // 55 items qualify, and the first 50 of them are expected.
                if (expected.size() < 50)
                    expected.append(QString::fromStdString(id));
            }
        }
        const QList<NewsItem> list = buildNewsList(envelopeOf(items));
        QCOMPARE(list.size(), 50);
        QCOMPARE(newsIds(list), expected);
        // Positions 0 to 54 are 55 items, less five dropped, which makes 50. Cutting first would
        // end at n48 with 45 items.
        QCOMPARE(expected.last(), QStringLiteral("n54"));
    }

    void dropsItemsWithoutIdAfterTheCut()
    {
        // The first of 51 items has no ID and cannot derive one; the cut to
        // 50 comes first, so 49 remain.
        Json items = Json::array();
        // The type is empty and the title is "|", so the derived ID would be four bars, which
        // counts as none.
        items.push_back({{"title", "|"}});
        for (int i = 1; i <= 50; ++i)
            items.push_back({{"key", i}});
        const QList<NewsItem> list = buildNewsList(envelopeOf(items));
        QCOMPARE(list.size(), 49);
        QCOMPARE(list.first().id, QStringLiteral("1"));
        // The item without an ID uses up one of the 50 places, so key 50 is already cut off.
        // Dropping it before the cut would let 50 through.
        QCOMPARE(list.last().id, QStringLiteral("49"));
    }

    void writesNoticeBalloon_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");

        QTest::newRow("title and body")
            << QByteArray(R"({"id":"a","title":"新機能","body":"B","type":"update"})")
            << QStringLiteral("新機能\nB");
        // The label stands in for a missing body, so a notice balloon has two lines where an IR
        // balloon may have one.
        QTest::newRow("daily pick without body")
            << QByteArray(R"({"id":"a","title":"T","type":"daily_pick"})")
            << QStringLiteral("T\n本日の一押し");
        // The title and the label fall back separately to the same text, and the repeat is not
        // suppressed.
        QTest::newRow("no type, no body")
            << QByteArray(R"({"id":"a"})") << QStringLiteral("ORIVEX NEWS\nORIVEX NEWS");
    }

    void writesNoticeBalloon()
    {
        QFETCH(QByteArray, raw);
        QTEST(newsBalloonText(*normalizeNewsItem(parsed(raw))), "text");
    }

    void cutsNoticeBalloonBodyByCodePoints()
    {
        // 300 characters, the 140th an emoji of two UTF-16 units, to show that the cut does not
        // split it.
        const QString body = repeated(QStringLiteral("あ"), 139) + QStringLiteral("🔔") +
                             repeated(QStringLiteral("い"), 160);
        const QString title = repeated(QStringLiteral("長"), 200);
        const Json raw = {
            {"id", "a"}, {"title", title.toStdString()}, {"body", body.toStdString()}};
        // The body is cut to 140 characters, while the title of 200 is kept whole.
        QCOMPARE(newsBalloonText(*normalizeNewsItem(raw)),
                 title + u'\n' + repeated(QStringLiteral("あ"), 139) + QStringLiteral("🔔"));
    }
};

// Runs with a QCoreApplication and without a GUI, which is enough because the balloon tests look
// at texts and show nothing.
QTEST_GUILESS_MAIN(TestFeedItems)
#include "tst_feed_items.moc"
