/*
 * Checks how parsed JSON is judged empty, turned into text, escaped and searched by member name. A
 * slot ending in _data fills a table, and QtTest runs the slot of the same name without the suffix
 * once for each row. In the JSON tables the row's bytes go through parsed() into the function
 * under test, and the result is compared with the expected column. The tests share no state, so
 * they can run alone or in another order.
 */
#include "core/json_text.h"
#include "json.h"

#include <QTest>

using tickora::core::Json;
using tickora::test::parsed;

class TestJsonText : public QObject {
    Q_OBJECT

private slots:
    void hasValue_data()
    {
        // QFETCH finds a column by this name and type, so a change here must be repeated in the
        // test slot.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("-0") << QByteArray("-0") << false;
        QTest::newRow("0.0") << QByteArray("0.0") << false;
        // Emptiness is judged on the parsed double, not the written text: 1e-400 lies far below
        // the smallest double, about 4.9e-324, and reads as 0.
        QTest::newRow("1e-400 underflows to zero") << QByteArray("1e-400") << false;
        QTest::newRow("7") << QByteArray("7") << true;
        QTest::newRow("-0.5") << QByteArray("-0.5") << true;
        QTest::newRow("1e400 (infinity)") << QByteArray("1e400") << true;
        QTest::newRow("empty text") << QByteArray(R"("")") << false;
        QTest::newRow("space") << QByteArray(R"(" ")") << true;
        // Among texts only the empty one counts as no value, so "0" has one although the number 0
        // has none.
        QTest::newRow("text 0") << QByteArray(R"("0")") << true;
        QTest::newRow("[]") << QByteArray("[]") << false;
        // The size of an array decides, not its elements, so a single null is enough.
        QTest::newRow("[null]") << QByteArray("[null]") << true;
        QTest::newRow("{}") << QByteArray("{}") << false;
        QTest::newRow("{a:null}") << QByteArray(R"({"a":null})") << true;
    }
    void hasValue()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(tickora::core::hasValue(parsed(json)), expected);
    }

    void jsonText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // Text at the top level comes out bare. Inside an array or object it is quoted and escaped
        // again, as the last rows show.
        QTest::newRow("text") << QByteArray(R"("2024-05-31 15:00")") << "2024-05-31 15:00";
        QTest::newRow("text with escapes")
            << QByteArray("\"a\\\"b\\n\\u30c8\"") << QString::fromUtf8("a\"b\nト");
        QTest::newRow("integer") << QByteArray("1717000000") << "1717000000";
        QTest::newRow("negative integer") << QByteArray("-42") << "-42";
        // This is 2^64 - 1, too large for a signed 64-bit integer and not exact in a double.
        QTest::newRow("unsigned 64-bit")
            << QByteArray("18446744073709551615") << "18446744073709551615";
        QTest::newRow("-0") << QByteArray("-0") << "0";
        QTest::newRow("2.0") << QByteArray("2.0") << "2";
        QTest::newRow("0.1") << QByteArray("0.1") << "0.1";
        QTest::newRow("1717000000.5") << QByteArray("1717000000.5") << "1717000000.5";
        QTest::newRow("1.5e9") << QByteArray("1.5e9") << "1500000000";
        QTest::newRow("1e20") << QByteArray("1e20") << "100000000000000000000";
        // 1e20 is still written out in full; from 1e21 on the exponent form with an explicit plus
        // sign takes over.
        QTest::newRow("1e21") << QByteArray("1e21") << "1e+21";
        QTest::newRow("1.5e21") << QByteArray("1.5e21") << "1.5e+21";
        // The number exceeds 2^64, about 1.8e19, so it comes out rounded to a double: the 17
        // digits 12345678901234568 and four zeros to keep the magnitude.
        QTest::newRow("beyond 64 bits")
            << QByteArray("123456789012345678901") << "123456789012345680000";
        QTest::newRow("0.000001") << QByteArray("0.000001") << "0.000001";
        QTest::newRow("1e-7") << QByteArray("1e-7") << "1e-7";
        QTest::newRow("-2.5e-8") << QByteArray("-2.5e-8") << "-2.5e-8";
        QTest::newRow("shortest round trip")
            << QByteArray("0.30000000000000004") << "0.30000000000000004";
        QTest::newRow("1e400") << QByteArray("1e400") << "Infinity";
        QTest::newRow("-1e400") << QByteArray("-1e400") << "-Infinity";
        QTest::newRow("true") << QByteArray("true") << "true";
        QTest::newRow("false") << QByteArray("false") << "false";
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("[]") << QByteArray("[ ]") << "[]";
        QTest::newRow("{}") << QByteArray("{ }") << "{}";
        // JSON has no infinity, so 1e400 becomes null inside an array, although alone it gives
        // Infinity.
        QTest::newRow("array") << QByteArray(R"([1, 2.5, "ト", true, null, 1e400])")
                               << QString::fromUtf8(R"([1,2.5,"ト",true,null,null])");
        // Members come out sorted by key, a before b, and white space between tokens is dropped.
        QTest::newRow("object")
            << QByteArray("{\"b\": {\"x\": [ ]}, \"a\": \"q\\\"\\\\\\u0001\\t\"}")
            << QString::fromUtf8("{\"a\":\"q\\\"\\\\\\u0001\\t\",\"b\":{\"x\":[]}}");
    }
    void jsonText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(tickora::core::jsonText(parsed(json)), expected);
    }

    void jsonTextAtTheReadersDepthLimit()
    {
        const int depth = tickora::core::kMaxJsonDepth;
        // For a depth of 3 this would be [[[]]], with an empty innermost array, so the nesting
        // reaches the limit exactly.
        const QByteArray text = QByteArray(depth, '[') + QByteArray(depth, ']');
        QCOMPARE(tickora::core::jsonText(parsed(text)), QString::fromLatin1(text));
    }

    void jsonStringLiteral_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("7203") << QByteArray(R"("7203")");
        QTest::newRow("quote and backslash")
            << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("short escapes")
            << QByteArray("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("other controls")
            << QByteArray("\x01\x1f", 2) << QByteArray("\"\\u0001\\u001f\"");
        // Without the length 3, QByteArray would stop at the NUL and hold only "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("\"a\\u0000b\"");
        QTest::newRow("DEL and slash kept") << QByteArray("\x7f/") << QByteArray("\"\x7f/\"");
        // The bytes e2 80 a8 are U+2028, a line separator that JSON allows unescaped in text.
        QTest::newRow("non-ASCII kept")
            << QByteArray("トヨタ\xe2\x80\xa8😀") << QByteArray("\"トヨタ\xe2\x80\xa8😀\"");
    }
    void jsonStringLiteral()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const std::string out = tickora::core::jsonStringLiteral(
            std::string_view(text.constData(), size_t(text.size())));
        QCOMPARE(QByteArray(out.data(), qsizetype(out.size())), expected);
        // What we write reads back as the same text.
        QCOMPARE(parsed(expected).get<std::string>(), text.toStdString());
    }

    void memberLookups()
    {
        const Json v = parsed(R"({"a": null, "b": 0, "c": "", "d": "x", "e": 5})");
        QVERIFY(tickora::core::member(v, "a"));
        QVERIFY(!tickora::core::member(v, "z"));
        QVERIFY(!tickora::core::member(parsed("[1]"), "a"));
        // Addresses are compared, so the result must point into v and not at a copy. The missing z
        // is skipped, and a wins although it is null.
        QCOMPARE(tickora::core::firstPresent(v, {"z", "a", "d"}), &v["a"]);
        QCOMPARE(tickora::core::firstPresent(v, {"y", "z"}), nullptr);
        // Null, 0 and empty text are passed over as well. Both d and e have a value, and d is
        // named first.
        QCOMPARE(tickora::core::firstWithValue(v, {"z", "a", "b", "c", "d", "e"}), &v["d"]);
        QCOMPARE(tickora::core::firstWithValue(v, {"a", "b", "c"}), nullptr);
    }
};

QTEST_APPLESS_MAIN(TestJsonText)
#include "tst_json_text.moc"
