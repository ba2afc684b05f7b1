/*
 * Checks how typed text is resolved to one record of a JSON company list, by code or by name, and
 * how such a list is read from bytes or a file. The table-driven search cases run against a
 * four-record fixture, each row expecting either a code or a message. A slow scan that scores
 * every label serves as a second implementation, and a random list with 600 queries compares its
 * row with the one resolve finds. Other slots write small lists in place for duplicate codes, odd
 * values and input that must not load. The slots share the fixture's bytes but no loaded list, so
 * their order does not matter.
 */
#include "colliding_text.h"
#include "company/company_master.h"
#include "company/name_match.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using tickora::company::CompanyMaster;
using tickora::company::normalize;
using tickora::company::simplify;

namespace {

// The rules as written: every label normalised anew for every query, a
// strictly greater score replacing the best.
int literalScan(const CompanyMaster& master, const QString& raw)
{
    const QString value = raw.normalized(QString::NormalizationForm_KC).trimmed();
    // An empty query is a prefix of every label, so it has to leave before the scoring.
    if (value.isEmpty())
        return -1;
    const QString q = normalize(value);
    const QString sq = simplify(value);
    qsizetype best = -1;
    int bestRow = -1;
    for (size_t r = 0; r < master.rows().size(); ++r) {
        // A copy, so that the name can be put in front of the aliases without changing the record.
        QStringList labels = master.rows()[r].aliases;
        if (!master.rows()[r].name.isEmpty())
            labels.prepend(master.rows()[r].name);
        for (const QString& label : labels) {
            const QString n = normalize(label);
            const QString s = simplify(label);
            // An empty label would otherwise equal any query that simplifies to nothing, such as
            // 株式会社.
            if (n.isEmpty())
                continue;
            // Counts code points, so a surrogate pair is one. It is the normalised label's length
            // even when the simplified form is what matches.
            const qsizetype len = n.toUcs4().size();
            qsizetype score = -1;
            // Equality beats a prefix and a prefix beats mere containment; within a tier the
            // longer label wins. The tiers stay apart while labels are short: a contained match
            // reaches the prefix tier only at 9000 code points. The two lower tiers ask for a
            // non-empty simplified query, since an empty one would fit every label.
            if (q == n || sq == s)
                score = 100000 + len;
            else if (n.startsWith(q) || (!sq.isEmpty() && s.startsWith(sq)))
                score = 10000 + len;
            else if (n.contains(q) || (!sq.isEmpty() && s.contains(sq)))
                score = 1000 + len;
            // With >= the last of several equal records would win instead of the first.
            if (score > best) {
                best = score;
                bestRow = int(r);
            }
        }
    }
    return bestRow;
}

} // namespace

namespace {

// The three answers when no record is found: nothing was typed, the text has the shape of a code
// but no record has it, or no label fits. They are compared word for word.
const QString kNoInput = QStringLiteral("企業名または証券コードを入力してください。");
const QString kUnknownCode = QStringLiteral("登録されていない証券コードです。");
const QString kUnknownName =
    QStringLiteral("企業名を特定できません。証券コードを入力してください。");

// Four records whose order decides ties.
const QByteArray kFixture = R"([
  {"code": "1001", "name": "株式会社アオバホールディングス", "aliases": ["アオバ"]},
  {"code": "1002", "name": "アオバ電機", "aliases": []},
  {"code": "1005", "name": "アオバ電工"},
  {"code": "130A", "name": "ミドリグループ", "aliases": ["ミドリG"]}
])";

// Returned by value, and the caller has to keep it: resolve answers with a pointer into the list's
// own rows. A fixture that does not load ends the whole run, as no case could mean anything
// without it.
CompanyMaster fixtureMaster()
{
    QString error;
    auto master = CompanyMaster::fromJson(kFixture, &error);
    if (!master)
        qFatal("fixture does not load: %s", qPrintable(error));
    return *master;
}

} // namespace

class TestCompanyMaster : public QObject {
    Q_OBJECT
private slots:
    void normalizeAndSimplify_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("simplified");
        QTest::newRow("full-width letters, ideographic space")
            << QStringLiteral("ＡＯＢＡ　Ｍｏｔｏｒ") << "aobamotor"
            << "aobamotor";
        // The voicing mark is a character of its own in half-width kana; normalising joins it to
        // its base, so four characters become three.
        QTest::newRow("half-width kana")
            << QStringLiteral("ｱｵﾊﾞ") << QStringLiteral("アオバ") << QStringLiteral("アオバ");
        // Only simplify drops 株式会社; the normalised form keeps it. The rows below show it dropped
        // at the end and at both ends as well.
        QTest::newRow("leading kabushiki")
            << QStringLiteral("株式会社アオバ") << QStringLiteral("株式会社アオバ")
            << QStringLiteral("アオバ");
        QTest::newRow("trailing kabushiki")
            << QStringLiteral("アオバ 株式会社") << QStringLiteral("アオバ株式会社")
            << QStringLiteral("アオバ");
        QTest::newRow("both ends")
            << QStringLiteral("株式会社アオバ株式会社") << QStringLiteral("株式会社アオバ株式会社")
            << QStringLiteral("アオバ");
        QTest::newRow("only kabushiki")
            << QStringLiteral("株式会社") << QStringLiteral("株式会社") << QString();
        // Simplifying shortens ホールディングス to "hd" and, in the next row, グループ to "g", so the short
        // spellings people type can match exactly.
        QTest::newRow("holdings half-width")
            << QStringLiteral("ｱｵﾊﾞﾎｰﾙﾃﾞｨﾝｸﾞｽ") << QStringLiteral("アオバホールディングス")
            << QStringLiteral("アオバhd");
        QTest::newRow("group") << QStringLiteral("ミドリグループ")
                               << QStringLiteral("ミドリグループ") << QStringLiteral("ミドリg");
        // The sign expands to (株), which simplify leaves alone. A query of アオバ therefore only
        // finds such a label by containment.
        QTest::newRow("parenthesised stock sign")
            << QStringLiteral("㈱アオバ") << QStringLiteral("(株)アオバ")
            << QStringLiteral("(株)アオバ");
        // White space is removed inside the text too, not just at its ends, and control characters
        // such as U+001C and U+0085 count as such.
        QTest::newRow("every kind of white space")
            << QStringLiteral("a\tb\nc\u001Cd\u0085e\u00A0f\u2003g\u2028h\u3000i") << "abcdefghi"
            << "abcdefghi";
        // İ becomes two code points, an i and a combining dot, so lower-casing may lengthen the
        // text; mapping one character to one would lose the dot.
        QTest::newRow("full case mapping")
            << QStringLiteral("ẞİ") << QStringLiteral("ßi̇") << QStringLiteral("ßi̇");
    }
    void normalizeAndSimplify()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QFETCH(QString, simplified);
        QCOMPARE(normalize(input), normalized);
        QCOMPARE(simplify(input), simplified);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code"); // empty when a message is expected
        QTest::addColumn<QString>("message");
        // The alias equals the query and scores 100000 + 3. As prefixes, the same record's name
        // reaches 10000 + 15 and アオバ電機 10000 + 5.
        QTest::newRow("alias exact beats longer name prefix") << QStringLiteral("アオバ") << "1001"
                                                              << "";
        QTest::newRow("simplified query equals simplified alias")
            << QStringLiteral("株式会社アオバ") << "1001"
            << "";
        QTest::newRow("hd equals simplified name") << QStringLiteral("アオバＨＤ") << "1001"
                                                   << "";
        // アオバ電機 and アオバ電工 both score 10000 + 5, so the order in the file decides for 1002.
        QTest::newRow("equal prefix scores, earlier record") << QStringLiteral("アオバ電") << "1002"
                                                             << "";
        // Contained matches: the 15 characters of the first name give 1015, the five of アオバ電機 and
        // アオバ電工 only 1005.
        QTest::newRow("contains, longest label") << QStringLiteral("オバ") << "1001"
                                                 << "";
        QTest::newRow("half-width, name prefix beats alias prefix")
            << QStringLiteral("ﾐﾄﾞﾘ") << "130A"
            << "";
        QTest::newRow("G equals simplified name") << QStringLiteral("ミドリＧ") << "130A"
                                                  << "";
        QTest::newRow("group contained") << QStringLiteral("グループ") << "130A"
                                         << "";
        // The query simplifies to nothing, which leaves its normalised form: the first record's
        // name starts with it and scores 10015.
        QTest::newRow("kabushiki alone, prefix") << QStringLiteral("株式会社") << "1001"
                                                 << "";
        QTest::newRow("code") << "1001"
                              << "1001"
                              << "";
        QTest::newRow("full-width code") << QStringLiteral("１００１") << "1001"
                                         << "";
        QTest::newRow("code with spaces") << QStringLiteral(" \u3000 1001 \n") << "1001"
                                          << "";
        // The query is upper-cased before the lookup, so it meets the code 130A.
        QTest::newRow("lower-case letter code") << "130a"
                                                << "130A"
                                                << "";
        QTest::newRow("unknown code") << "9999"
                                      << "" << kUnknownCode;
        // Text with the shape of a code gets the code message and is not searched as a name. The
        // shape does not ask for ASCII: a kanji may end it, and the digits of the next row belong
        // to another script.
        QTest::newRow("digits and kanji is a code")
            << QStringLiteral("100株") << "" << kUnknownCode;
        QTest::newRow("Arabic-Indic digits are a code")
            << QStringLiteral("١٢٣٤") << "" << kUnknownCode;
        // A code cannot start with zero, so this is searched as a name and gets the other message.
        QTest::newRow("leading zero is no code") << "0101"
                                                 << "" << kUnknownName;
        QTest::newRow("full-width leading zero is no code")
            << QStringLiteral("０１２３") << "" << kUnknownName;
        // Only the ends are trimmed before the shape is checked. The inner space counts as a fifth
        // character, although name matching would drop it.
        QTest::newRow("five characters is no code") << "10 01"
                                                    << "" << kUnknownName;
        // The shape is checked after upper-casing, where ß becomes SS: "123SS" has five
        // characters.
        QTest::newRow("sharp s grows when upper-cased")
            << QStringLiteral("123ß") << "" << kUnknownName;
        QTest::newRow("empty") << ""
                               << "" << kNoInput;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000") << "" << kNoInput;
        QTest::newRow("white space of every kind")
            << QStringLiteral(" \t\r\n\u2028\u00A0") << "" << kNoInput;
        QTest::newRow("emoji") << QStringLiteral("📈") << "" << kUnknownName;
        // Half a surrogate pair is not valid Unicode, yet it has to end in the ordinary message.
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << "" << kUnknownName;
        QTest::newRow("control characters") << QStringLiteral("\u0001\u0002") << "" << kUnknownName;
        QTest::newRow("very long text") << QString(10000, QLatin1Char('x')) << "" << kUnknownName;
    }
    void resolve()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Has to outlive the result below, which points into it.
        const CompanyMaster master = fixtureMaster();
        const auto r = master.resolve(input);
        // An empty code column marks the rows that expect a message; a result carries either a
        // company or a message, not both.
        if (code.isEmpty()) {
            QVERIFY(!r.company);
            QCOMPARE(r.message, message);
        } else {
            QVERIFY2(r.company, qPrintable(r.message));
            QCOMPARE(r.company->displayCode(), code);
            QVERIFY(r.message.isEmpty());
        }
    }

    void nameMatchingAgreesWithALiteralScan()
    {
        // Random labels and queries over a few pieces that the rules treat
        // specially, so that ties, prefixes and simplifications collide.
        tickora::test::CollidingText colliding(20261216);
        const auto text = [&](int maxPieces) { return colliding.text(maxPieces); };
        QRandomGenerator& random = colliding.random();
        QByteArray json = "[";
        for (int r = 0; r < 150; ++r) {
            QStringList aliases;
            // None to two aliases, as bounded(3) stops short of 3.
            for (int a = int(random.bounded(3)); a > 0; --a)
                aliases << QStringLiteral("\"%1\"").arg(text(5));
            // The text goes into the JSON unescaped, so its pieces must hold no quote or
            // backslash. Name and aliases are filled in by one arg call, so a percent sign with a
            // digit in the name is not taken for the aliases' place.
            json += QStringLiteral(R"(%1{"code": "%2", "name": "%3", "aliases": [%4]})")
                        .arg(r ? "," : "")
                        .arg(5000 + r)
                        .arg(text(6), aliases.join(","))
                        .toUtf8();
        }
        json += "]";
        const auto master = CompanyMaster::fromJson(json);
        QVERIFY(master);
        for (int i = 0; i < 600; ++i) {
            // literalScan knows nothing of codes, so a query with the shape of a code could part
            // the two results without either rule being broken.
            const QString query = text(4);
            const int expected = literalScan(*master, query);
            const auto r = master->resolve(query);
            // The company points into the rows, so subtracting their start gives its index; -1
            // stands for no match, as in literalScan.
            const int got = r.company ? int(r.company - master->rows().data()) : -1;
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(query).arg(got).arg(expected)));
        }
    }

    // A repeated code leaves both records in the list. The code leads to the later one, while the
    // earlier can still be found by its name.
    void codeIndexKeepsTheLastRecord()
    {
        const auto master = CompanyMaster::fromJson(R"([
            {"code": "7203", "name": "Earlier"},
            {"code": "7203", "name": "Later"}])");
        QVERIFY(master);
        QCOMPARE(master->resolve("7203").company->name, QStringLiteral("Later"));
        QCOMPARE(master->resolve("Earlier").company->name, QStringLiteral("Earlier"));
        QCOMPARE(master->rows().size(), size_t(2));
    }

    // A query is normalised and trimmed, a code in the file is not. The query １２３４ turns into 1234
    // and so cannot meet the full-width code either, and the leading space keeps 1235 from being
    // found. A JSON number is read as its digits.
    void codesInTheFileAreOnlyUpperCased()
    {
        const auto master = CompanyMaster::fromJson(R"([
            {"code": "１２３４", "name": "Wide"}, {"code": " 1235", "name": "Spaced"},
            {"code": 1236, "name": "Number"}, {"code": "123b", "name": "Lower"}])");
        QVERIFY(master);
        QCOMPARE(master->resolve("1234").message, kUnknownCode);
        QCOMPARE(master->resolve("1235").message, kUnknownCode);
        QCOMPARE(master->resolve("1236").company->name, QStringLiteral("Number"));
        QCOMPARE(master->resolve("123B").company->name, QStringLiteral("Lower"));
    }

    void labelsThatSimplifyToNothing()
    {
        // The empty simplified query still meets an empty simplified label in
        // the exact tier.
        const auto master = CompanyMaster::fromJson(R"([
            {"code": "1111", "name": "株式会社ロングネーム"},
            {"code": "2222", "name": "Other", "aliases": ["株式会社"]}])");
        QVERIFY(master);
        // The alias is equal and scores 100000 + 4; the first record's name merely starts with the
        // query and reaches 10000 + 10, so coming first does not help it.
        QCOMPARE(master->resolve(QStringLiteral("株式会社")).company->code, QStringLiteral("2222"));
    }

    // Values of the wrong kind are passed over without dropping their record. Even the empty
    // object keeps its row, which the indexes below rely on.
    void oddMembersNeverAbortASearch()
    {
        const auto master = CompanyMaster::fromJson(R"([
            {"code": null, "name": 5, "aliases": "x"},
            {"code": true, "name": ["a"], "aliases": [null, "", 7, {"a": 1}, "Real"]},
            {},
            {"code": "3333", "name": "First", "name": "Twice", "aliases": ["Gone"], "aliases": ["Kept"]},
            {"code": {"nested": [1]}, "name": {"x": "NotAName"}, "aliases": [["Nested"], {"y": "Obj"}, "Fine"]}])");
        QVERIFY(master);
        // Compared by address, which tells the very row without relying on its odd code.
        QCOMPARE(master->resolve("Real").company, &master->rows()[1]);
        QCOMPARE(master->rows()[3].name, QStringLiteral("Twice"));
        // When a member is repeated the last one replaces the earlier, and the two alias lists are
        // not joined.
        QCOMPARE(master->rows()[3].aliases, QStringList{"Kept"});
        QVERIFY(master->rows()[4].code.isEmpty());
        QVERIFY(master->rows()[4].name.isEmpty());
        QCOMPARE(master->rows()[4].aliases, QStringList{"Fine"});
        // Text nested inside an object must not slip through as the record's name.
        QCOMPARE(master->resolve("NotAName").message, kUnknownName);
        // A whole number counts by its digits, as it does for `code`.
        QCOMPARE(master->resolve("5").company, &master->rows()[0]);
    }

    // Valid JSON that is no array loads as a list without records. That differs from an array
    // holding something other than objects, which fails to load.
    void valuesThatAreNotArraysGiveAnEmptyMaster_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("object") << QByteArray(R"({"code": "1001"})");
        QTest::newRow("text") << QByteArray(R"("1001")");
        QTest::newRow("number") << QByteArray("1001");
        QTest::newRow("null") << QByteArray("null");
    }
    void valuesThatAreNotArraysGiveAnEmptyMaster()
    {
        QFETCH(QByteArray, json);
        const auto master = CompanyMaster::fromJson(json);
        QVERIFY(master);
        QVERIFY(master->rows().empty());
        // The shape of the text alone picks the message, so an empty list still tells codes and
        // names apart.
        QCOMPARE(master->resolve("1001").message, kUnknownCode);
        QCOMPARE(master->resolve(QStringLiteral("アオバ")).message, kUnknownName);
    }

    void loadingFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The fixture itself is valid here; the three bytes in front are enough to refuse it.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + kFixture;
        QTest::newRow("truncated") << kFixture.left(kFixture.size() / 2);
        // The byte FF occurs nowhere in UTF-8, so it is refused even inside a string.
        QTest::newRow("not UTF-8") << QByteArray("[{\"code\": \"1001\", \"name\": \"\xFF\"}]");
        QTest::newRow("Shift_JIS text") << QByteArray("[{\"name\": \"\x83\x67\x83\x88\x83\x5E\"}]");
        // One element that is no object fails the whole file, although the record before it is
        // good.
        QTest::newRow("number element") << QByteArray(R"([{"code": "1001"}, 5])");
        QTest::newRow("null element") << QByteArray(R"([null])");
        QTest::newRow("empty file") << QByteArray();
    }
    void loadingFails()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("companies.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; load opens the path anew and might
        // otherwise see an empty file.
        file.close();
        QString error;
        QVERIFY(!CompanyMaster::load(path, &error));
        QVERIFY(!error.isEmpty());
    }

    void missingOrUnreadableFileFails()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!CompanyMaster::load(dir.filePath("missing.json"), &error));
        QVERIFY(!error.isEmpty());
        // Cleared so that the last check cannot pass on the text of the first failure.
        error.clear();
        QVERIFY(!CompanyMaster::load(dir.path(), &error)); // a directory cannot be read
        QVERIFY(!error.isEmpty());
    }
};

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestCompanyMaster)
#include "tst_company_master.moc"
