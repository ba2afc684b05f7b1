/*
 * Pins down which byte texts readJson accepts, what values come out and which reason is given for
 * a refusal. The tables feed raw bytes, often invalid ones, and look at ok, error and value of the
 * result. Two behaviours go beyond plain parsing: a number too large for a double becomes an
 * infinity instead of failing the document, and minus zero keeps its sign. The last test also
 * sends each refused text through readJsonSax, so that the tree reader and the streaming reader
 * cannot drift apart in their reasons.
 */
#include "core/json_reader.h"

#include <QTest>
#include <cmath>

using tickora::core::Json;
using tickora::core::readJson;

class TestJsonReader : public QObject {
    Q_OBJECT
private slots:
    void acceptsAndRefuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("object") << QByteArray(R"({"a": [1, 2.5, "x", true, null]})") << true;
        QTest::newRow("top-level string") << QByteArray(R"("hi")") << true;
        // Space, tab, carriage return and line feed are the white space JSON allows, before the
        // value and after it.
        QTest::newRow("top-level number with spaces") << QByteArray(" \t\r\n42 \n") << true;
        QTest::newRow("top-level null") << QByteArray("null") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("only spaces") << QByteArray("   ") << false;
        QTest::newRow("trailing garbage") << QByteArray("{} x") << false;
        QTest::newRow("two values") << QByteArray("1 2") << false;
        QTest::newRow("1.") << QByteArray("1.") << false;
        QTest::newRow(".5") << QByteArray(".5") << false;
        QTest::newRow("leading zero") << QByteArray("01") << false;
        // The C++ escape puts a real tab byte into the JSON string, where JSON demands the escaped
        // form.
        QTest::newRow("raw control char") << QByteArray("\"a\tb\"") << false;
        QTest::newRow("raw newline in string") << QByteArray("[\"a\nb\"]") << false;
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF{}") << false;
        // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]") << false;
        // 0xC0 0xAF would spell "/" in two bytes; UTF-8 permits only the shortest form.
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xC0\xAF\"]") << false;
        // These bytes would decode to U+D800, a surrogate, which UTF-8 may not carry.
        QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xED\xA0\x80\"]") << false;
        // Two bytes of a three-byte character, then the text ends; the row after it has the third
        // byte and is accepted.
        QTest::newRow("truncated UTF-8") << QByteArray("[\"\xE3\x83") << false;
        QTest::newRow("Japanese") << QByteArray("[\"\xE3\x83\x88\"]") << true;
        QTest::newRow("comment") << QByteArray("[1 /* x */]") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false;
        QTest::newRow("single quotes") << QByteArray("['a']") << false;
        QTest::newRow("NaN word") << QByteArray("NaN") << false;
        // 1e400 alone is accepted as an infinity, but the care taken for it must not let the
        // trailing comma through.
        QTest::newRow("overflow inside bad text") << QByteArray("[1e400,]") << false;
        QTest::newRow("bad number token 1e400.5") << QByteArray("[1e400.5]") << false;
        // 500 levels stay under the limit of 512; the 600 of the last row go over it.
        QTest::newRow("deep but allowed") << QByteArray(500, '[') + QByteArray(500, ']') << true;
        // The library ends its input at a NUL; every one of these is a syntax
        // error all the same.
        QTest::newRow("NUL after a number") << QByteArray("123\0", 4) << false;
        // The length is given because a QByteArray built from a bare literal ends at the first
        // NUL. Here it is 11 bytes of object, the NUL and 4 bytes of junk, 16 in all.
        QTest::newRow("NUL after an object") << QByteArray("{\"price\":1}\0junk", 16) << false;
        QTest::newRow("NUL after an array") << QByteArray("[1,2]\0", 6) << false;
        // Cut at the NUL, this would be a complete object with an empty list, and the member after
        // it would vanish unnoticed.
        QTest::newRow("NUL hiding a member")
            << QByteArray("{\"items\":[]}\0, \"ok\": false}", 27) << false;
        QTest::newRow("NUL inside a string") << QByteArray("[\"a\0b\"]", 7) << false;
        QTest::newRow("NUL alone") << QByteArray("\0", 1) << false;
        // The doubled backslash leaves six ordinary characters in the text, so it holds no NUL
        // byte; only the decoded string does.
        QTest::newRow("escaped NUL in a string") << QByteArray("[\"a\\u0000b\"]") << true;
        QTest::newRow("too deep") << QByteArray(600, '[') + QByteArray(600, ']') << false;
    }
    void acceptsAndRefuses()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        const auto read = readJson(text);
        QCOMPARE(read.ok(), ok);
        // The error text has to agree with ok in both directions: a refusal gives a reason, and an
        // accepted text leaves none behind.
        QCOMPARE(read.error.isEmpty(), ok);
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << QByteArray("[2850]") << 2850.0;
        // The integer is 2^53 + 1, halfway between two doubles; the tie goes to the even one,
        // 2^53.
        QTest::newRow("beyond 2^53 rounds to nearest")
            << QByteArray("[9007199254740993]") << 9007199254740992.0;
        QTest::newRow("beyond 64 bits")
            << QByteArray("[123456789012345678901234567890]") << 123456789012345678901234567890.0;
        QTest::newRow("overflow positive") << QByteArray("[1e400]") << HUGE_VAL;
        QTest::newRow("overflow negative") << QByteArray("[-1e400]") << -HUGE_VAL;
        // Ten to the power 400 written out in digits: overflow has to be noticed without an
        // exponent to hint at it.
        QTest::newRow("huge integer") << QByteArray("[1" + QByteArray(400, '0') + "]") << HUGE_VAL;
        QTest::newRow("underflow to zero") << QByteArray("[1e-400]") << 0.0;
        // The exponent 310 is past the range of a double, but the value is 1e-7 times 1e310, or
        // 1e303, and fits. Judging by the exponent alone would turn it into an infinity.
        QTest::newRow("tiny mantissa, huge exponent") << QByteArray("[0.0000001e310]") << 1e303;
        QTest::newRow("fraction overflow") << QByteArray("[-12.5e400]") << -HUGE_VAL;
        // Zero stays zero whatever its exponent, so this must not count as an overflow.
        QTest::newRow("zero with huge exponent") << QByteArray("[0e99999]") << 0.0;
        // The exponent itself does not fit a 64-bit integer, so code that reads it into one would
        // get a wrong size or sign.
        QTest::newRow("exponent beyond 64 bits")
            << QByteArray("[1e99999999999999999999]") << HUGE_VAL;
        QTest::newRow("negative exponent beyond 64 bits")
            << QByteArray("[1e-99999999999999999999]") << 0.0;
    }
    void numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, expected);
        const auto read = readJson(text);
        QVERIFY2(read.ok(), qPrintable(read.error));
        // Each text wraps its number in an array, hence the at(0).
        QCOMPARE(read.value->at(0).get<double>(), expected);
    }

    void negativeZeroKeepsItsSign()
    {
        const auto read = readJson(QByteArray(R"({"a": -0, "b": 0, "c": "-0", "d": [-0.0]})"));
        QVERIFY(read.ok());
        // signbit is needed because -0.0 == 0.0 is true. An integer cannot hold a minus zero, so
        // "-0" has to arrive as a floating-point value although it is written like an integer.
        QVERIFY(std::signbit(read.value->at("a").get<double>()));
        QVERIFY(!std::signbit(read.value->at("b").get<double>()));
        // The same characters inside quotes are a string and have to come through unchanged.
        QCOMPARE(read.value->at("c").get<std::string>(), std::string("-0"));
        QVERIFY(std::signbit(read.value->at("d").at(0).get<double>()));
    }

    void overflowKeepsTheRestOfTheDocument()
    {
        // Numbers inside strings and keys are not numbers; only the real
        // overflowing values change.
        const auto read =
            readJson(QByteArray(R"({"1e999": "1e999", "x": [1, 1e999, 2, -1e999, 3], "y": 4})"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        const Json& v = *read.value;
        QCOMPARE(v.at("1e999").get<std::string>(), std::string("1e999"));
        // The finite neighbours are read by position, so an element lost or added while an
        // overflow is replaced would shift them and fail here.
        QCOMPARE(v.at("x").at(0).get<int>(), 1);
        QVERIFY(std::isinf(v.at("x").at(1).get<double>()));
        QCOMPARE(v.at("x").at(2).get<int>(), 2);
        QVERIFY(v.at("x").at(3).get<double>() < 0);
        QCOMPARE(v.at("x").at(4).get<int>(), 3);
        QCOMPARE(v.at("y").get<int>(), 4);
    }

    void stringsKeepALeadingZeroWidthNoBreakSpace()
    {
        // U+FEFF at the start of a string value is a character of the value,
        // not a byte-order mark of the document.
        const auto read =
            readJson(QByteArray("[\"\xEF\xBB\xBF\", \"\\ufeffa\", \"a\xEF\xBB\xBF\"]"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        const Json& v = *read.value;
        // Goes through toQString so that the conversion is covered as well: a decoder that drops a
        // leading mark would return an empty string here and a bare "a" below.
        QCOMPARE(tickora::core::toQString(v.at(0).get<std::string>()), QStringLiteral("\uFEFF"));
        QCOMPARE(tickora::core::toQString(v.at(1).get<std::string>()), QStringLiteral("\uFEFFa"));
        QCOMPARE(tickora::core::toQString(v.at(2).get<std::string>()), QStringLiteral("a\uFEFF"));
    }

    // The reason a text is refused: broken UTF-8 first, wherever it stands,
    // then a leading byte-order mark, a NUL byte, the depth, the grammar. The
    // streamed reading gives the same reason.
    void refusesForTheFirstReason_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // Deeper than the 512 levels allowed, and never closed, so it breaks the grammar too.
        const QByteArray deep(600, '[');
        QTest::newRow("UTF-8 in a string")
            << QByteArray("[\"\xC3\x28\"]") << QStringLiteral("invalid UTF-8 at byte 2");
        // Offsets count bytes from 0: the stray bracket stands at 3 and the bad byte at 6. The
        // later one is reported, so the encoding of the whole text has to be checked before the
        // grammar gives its verdict.
        QTest::newRow("UTF-8 after a syntax error")
            << QByteArray("[1,] \"\xC0\"") << QStringLiteral("invalid UTF-8 at byte 6");
        // The mark takes bytes 0 to 2 and still counts in the offset: the bracket is 3, the quote
        // 4 and the bad byte 5.
        QTest::newRow("UTF-8 after a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[\"\xC0\"]") << QStringLiteral("invalid UTF-8 at byte 5");
        QTest::newRow("UTF-8 after a NUL")
            << QByteArray("[1]\0\xFF", 5) << QStringLiteral("invalid UTF-8 at byte 4");
        // The brackets fill bytes 0 to 599, which puts the bad byte at 600.
        QTest::newRow("UTF-8 after too deep")
            << deep + "\xFF" << QStringLiteral("invalid UTF-8 at byte 600");
        QTest::newRow("byte-order mark before a NUL")
            << QByteArray("\xEF\xBB\xBF\0", 4)
            << QStringLiteral("JSON text begins with a byte-order mark");
        QTest::newRow("NUL before too deep")
            << QByteArray(1, '\0') + deep << QStringLiteral("NUL byte at byte 0");
        QTest::newRow("too deep before the grammar")
            << deep << QStringLiteral("JSON nesting deeper than 512 levels");
    }
    void refusesForTheFirstReason()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QCOMPARE(readJson(text).error, error);

        // In a SAX handler, returning false stops the parse. This one agrees to every event, so a
        // refusal can come only from the text, not from the handler.
        struct AcceptAll final : nlohmann::json_sax<Json> {
            bool null() override { return true; }
            bool boolean(bool) override { return true; }
            bool number_integer(number_integer_t) override { return true; }
            bool number_unsigned(number_unsigned_t) override { return true; }
            bool number_float(number_float_t, const string_t&) override { return true; }
            bool string(string_t&) override { return true; }
            bool binary(binary_t&) override { return true; }
            bool start_object(std::size_t) override { return true; }
            bool key(string_t&) override { return true; }
            bool end_object() override { return true; }
            bool start_array(std::size_t) override { return true; }
            bool end_array() override { return true; }
            bool parse_error(std::size_t, const std::string&,
                             const nlohmann::detail::exception&) override
            {
                // Declines to go on after a syntax error, so the parse ends as failed.
                return false;
            }
        } handler;
        QString streamed;
        // The view is built with an explicit size; made from the pointer alone, it would end at
        // the first NUL and the rows with a NUL would test a shorter text.
        QVERIFY(!tickora::core::readJsonSax(std::string_view(text.constData(), size_t(text.size())),
                                            handler, streamed));
        QCOMPARE(streamed, error);
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included here, after the definition.
QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
