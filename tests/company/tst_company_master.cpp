/*
 * Checks how a company list read from JSON answers a typed text: with the record found by code or
 * by label, or with a message saying why there is none. Most slots are fed by the `_data` method
 * of the same name, run once per row, and need no other slot to have run before. The fixed tables
 * pin single rules, while a randomised slot compares `resolve` with `literalScan`, a slow and
 * plain reading of the same ranking. The remaining slots cover loading: which odd JSON is
 * tolerated, which input fails, and that a failure leaves an error text.
 */
#include "colliding_text.h"
#include "company/company_master.h"
#include "company/name_match.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using tickora::company::CompanyMaster;
using tickora::company::foldKana;
using tickora::company::holdsHiragana;
using tickora::company::normalize;
using tickora::company::simplify;
using tickora::company::simplifyNormalized;

namespace {

// The rules as written: every label normalised anew for every query, a
// strictly greater score replacing the best. With `folded`, hiragana in the
// query and the labels is read as katakana.
int literalScan(const CompanyMaster& master, const QString& raw, bool folded)
{
    // Compatibility normalisation comes before trimming: it turns the ideographic space U+3000
    // into a plain one, and full-width letters into ASCII.
    const QString value = raw.normalized(QString::NormalizationForm_KC).trimmed();
    // -1 means that no record answers, here and for a text that matches nothing.
    if (value.isEmpty())
        return -1;
    // The query and the labels must pass through the same form. Folding the query alone would lose
    // names that are themselves written in hiragana.
    const auto form = [folded](const QString& text) {
        return folded ? foldKana(normalize(text)) : normalize(text);
    };
    const QString q = form(value);
    // Simplified from the folded form, so that a ホールディングス typed in hiragana is already katakana
    // when the suffix is looked for.
    const QString sq = simplifyNormalized(q);
    // A label that does not match scores -1 as well, and since only a greater score replaces the
    // best, it can't displace this start value.
    qsizetype best = -1;
    int bestRow = -1;
    for (size_t r = 0; r < master.rows().size(); ++r) {
        // A copy, so adding the name leaves the master's own list alone. The order of labels
        // within a record can't change the answer, as they all lead to the same row; the order of
        // the records can.
        QStringList labels = master.rows()[r].aliases;
        if (!master.rows()[r].name.isEmpty())
            labels.prepend(master.rows()[r].name);
        for (const QString& label : labels) {
            const QString n = form(label);
            const QString s = simplifyNormalized(n);
            // Without this skip, an empty label would equal the simplified form of a query such as
            // 株式会社, which is empty too, and take the exact tier.
            if (n.isEmpty())
                continue;
            // Counted in code points, so that an emoji adds one and not the two UTF-16 units that
            // `QString::size` would count.
            const qsizetype len = n.toUcs4().size();
            qsizetype score = -1;
            // The bases lie far enough apart for the tier to outweigh the length: a contained
            // label would need 9000 code points to reach the prefix tier. Two empty simplified
            // forms count as equal here on purpose; `labelsThatSimplifyToNothing` relies on it.
            if (q == n || sq == s)
                score = 100000 + len;
            else if (n.startsWith(q) || (!sq.isEmpty() && s.startsWith(sq)))
                score = 10000 + len;
            else if (n.contains(q) || (!sq.isEmpty() && s.contains(sq)))
                score = 1000 + len;
            // On a tie the earlier record stays. For アオバ電, both アオバ電機 and アオバ電工 score 10000 + 5,
            // so the first of the two answers.
            if (score > best) {
                best = score;
                bestRow = int(r);
            }
        }
    }
    return bestRow;
}

// Labels as written first; a text that holds hiragana and matches none of
// them is read with hiragana as katakana.
int literalScan(const CompanyMaster& master, const QString& raw)
{
    // The two passes are kept apart rather than merged into one ranking. For くすりの, the name くすりの窓口
    // scores 10006 as written and answers, although the folded クスリのアオキホールディングス would score 10015.
    const int asWritten = literalScan(master, raw, false);
    const QString value = raw.normalized(QString::NormalizationForm_KC).trimmed();
    // Katakana input stops here even when nothing matched, which is why ヒロギン does not find
    // ひろぎんホールディングス.
    if (asWritten >= 0 || !holdsHiragana(normalize(value)))
        return asWritten;
    return literalScan(master, raw, true);
}

} // namespace

namespace {

// The three messages are compared character for character with what `resolve` returns. This one is
// for a text that is empty once trimmed, the next for a text shaped like a code that no record
// has, the last for any other text without a match.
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

// Names people spell in hiragana, and a code to carry market marks.
const QByteArray kTypedFixture = R"([
  {"code": "6758", "name": "ソニーグループ", "aliases": ["ソニー"]},
  {"code": "7203", "name": "トヨタ自動車", "aliases": ["トヨタ"]},
  {"code": "130A", "name": "ミドリグループ"},
  {"code": "2769", "name": "ヴィレッジヴァンガード"},
  {"code": "2801", "name": "キッコーマン"},
  {"code": "7751", "name": "キヤノン"},
  {"code": "3001", "name": "ジェイテクト"},
  {"code": "4001", "name": "本田技研工業", "aliases": ["ホンダ", "Honda"]},
  {"code": "7337", "name": "ひろぎんホールディングス"},
  {"code": "5592", "name": "くすりの窓口"},
  {"code": "3549", "name": "クスリのアオキホールディングス"},
  {"code": "9001", "name": "東証サービス"}
])";

// Aborts the run on a bad fixture, because `QVERIFY` leaves its function with a plain return and
// so doesn't fit one that returns a value.
CompanyMaster fixtureMaster()
{
    QString error;
    auto master = CompanyMaster::fromJson(kFixture, &error);
    if (!master)
        qFatal("fixture does not load: %s", qPrintable(error));
    return *master;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a test method moved out of the private slots
// would still compile but no longer run.
class TestCompanyMaster : public QObject {
    Q_OBJECT
private slots:
    // The second column shows what `normalize` does alone: compatibility forms, lower case, no
    // white space. The third adds what `simplify` does on top: 株式会社 dropped at either end,
    // ホールディングス shortened to hd and グループ to g.
    void normalizeAndSimplify_data()
    {
        // Column names and types must match the `QFETCH` lines of the slot, and each row must
        // stream its values in this order; a mismatch shows up only at run time. A plain char
        // literal is stored as a `QString`.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("simplified");
        QTest::newRow("full-width letters, ideographic space")
            << QStringLiteral("ＡＯＢＡ　Ｍｏｔｏｒ") << "aobamotor"
            << "aobamotor";
        // Four characters become three: the half-width ﾊ and its separate voicing mark are
        // composed into バ.
        QTest::newRow("half-width kana")
            << QStringLiteral("ｱｵﾊﾞ") << QStringLiteral("アオバ") << QStringLiteral("アオバ");
        QTest::newRow("leading kabushiki")
            << QStringLiteral("株式会社アオバ") << QStringLiteral("株式会社アオバ")
            << QStringLiteral("アオバ");
        QTest::newRow("trailing kabushiki")
            << QStringLiteral("アオバ 株式会社") << QStringLiteral("アオバ株式会社")
            << QStringLiteral("アオバ");
        QTest::newRow("both ends")
            << QStringLiteral("株式会社アオバ株式会社") << QStringLiteral("株式会社アオバ株式会社")
            << QStringLiteral("アオバ");
        // Simplifying may leave nothing at all, and the search has to cope with such an empty
        // form.
        QTest::newRow("only kabushiki")
            << QStringLiteral("株式会社") << QStringLiteral("株式会社") << QString();
        QTest::newRow("holdings half-width")
            << QStringLiteral("ｱｵﾊﾞﾎｰﾙﾃﾞｨﾝｸﾞｽ") << QStringLiteral("アオバホールディングス")
            << QStringLiteral("アオバhd");
        QTest::newRow("group") << QStringLiteral("ミドリグループ")
                               << QStringLiteral("ミドリグループ") << QStringLiteral("ミドリg");
        // The single sign ㈱ expands to (株), which is not the word 株式会社, so `simplify` leaves it in
        // place.
        QTest::newRow("parenthesised stock sign")
            << QStringLiteral("㈱アオバ") << QStringLiteral("(株)アオバ")
            << QStringLiteral("(株)アオバ");
        // White space goes from the middle of the text too, not just from its ends. U+001C is a
        // control character that `QChar::isSpace` does not count, so that check alone would not
        // pass this row.
        QTest::newRow("every kind of white space")
            << QStringLiteral("a\tb\nc\u001Cd\u0085e\u00A0f\u2003g\u2028h\u3000i") << "abcdefghi"
            << "abcdefghi";
        // Lower-casing can lengthen a text: İ becomes an i followed by the combining dot U+0307,
        // so code must not assume that lengths stay equal.
        QTest::newRow("full case mapping")
            << QStringLiteral("ẞİ") << QStringLiteral("ßi̇") << QStringLiteral("ßi̇");
    }
    void normalizeAndSimplify()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QFETCH(QString, simplified);
        QCOMPARE(normalize(input), normalized);
        // `simplify` takes the raw input and normalises it itself, whereas `literalScan` hands
        // `simplifyNormalized` a text that is already normalised.
        QCOMPARE(simplify(input), simplified);
    }

    void foldKana_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("folded");
        QTest::newRow("hiragana and the long-vowel mark")
            << QStringLiteral("そにー") << QStringLiteral("ソニー");
        // The two kana blocks run in parallel, 0x60 apart: ぁ is U+3041 and ァ is U+30A1, ゔ is
        // U+3094 and ヴ is U+30F4.
        QTest::newRow("across the hiragana table")
            << QStringLiteral("ぁあぃいぅうぇえぉおかがさざただなはばぱまやゆよらわゐゑをんゔ")
            << QStringLiteral("ァアィイゥウェエォオカガサザタダナハバパマヤユヨラワヰヱヲンヴ");
        QTest::newRow("small kana stay small")
            << QStringLiteral("っゃゅょゎゕゖ") << QStringLiteral("ッャュョヮヵヶ");
        QTest::newRow("iteration marks") << QStringLiteral("ゝゞ") << QStringLiteral("ヽヾ");
        QTest::newRow("katakana, kanji, Latin and digits stay")
            << QStringLiteral("ソニー本田技研abcXYZ7203ー・ヽ")
            << QStringLiteral("ソニー本田技研abcXYZ7203ー・ヽ");
        QTest::newRow("mixed") << QStringLiteral("トヨタじどうしゃ")
                               << QStringLiteral("トヨタジドウシャ");
        // The mark has to be composed after the fold, not before: わ with a voicing mark has no
        // single hiragana character, while ワ with the mark is ヷ.
        QTest::newRow("a voicing mark on its own joins its kana")
            << QStringLiteral("か\u3099は\u309Aわ\u3099") << QStringLiteral("ガパヷ");
        QTest::newRow("a mark after a kana with no voiced form stays")
            << QStringLiteral("ん\u3099") << QStringLiteral("ン\u3099");
        // The emoji is a surrogate pair, and both halves must come through unchanged.
        QTest::newRow("emoji") << QStringLiteral("😀あ") << QStringLiteral("😀ア");
        QTest::newRow("empty") << QString() << QString();
    }
    void foldKana()
    {
        QFETCH(QString, input);
        QFETCH(QString, folded);
        // Written with its namespace because this slot has the same name, which hides the
        // using-declaration inside the class.
        QCOMPARE(tickora::company::foldKana(input), folded);
    }

    // What people type: names in hiragana, and codes with a market's mark as
    // quote services write them.
    void resolvesWhatPeopleType_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code"); // empty when a message is expected
        QTest::addColumn<QString>("message");
        // Hiragana is read as katakana, in the text and in the names.
        QTest::newRow("hiragana for a katakana alias") << QStringLiteral("そにー") << "6758"
                                                       << "";
        QTest::newRow("hiragana prefix") << QStringLiteral("そに") << "6758"
                                         << "";
        QTest::newRow("katakana as before") << QStringLiteral("ソニー") << "6758"
                                            << "";
        QTest::newRow("half-width as before") << QStringLiteral("ｿﾆｰ") << "6758"
                                              << "";
        QTest::newRow("the whole name in hiragana") << QStringLiteral("そにーぐるーぷ") << "6758"
                                                    << "";
        QTest::newRow("katakana and hiragana mixed") << QStringLiteral("ソニーぐるーぷ") << "6758"
                                                     << "";
        // The fold changes the kana and leaves the kanji, so the text becomes トヨタ自動車 and equals
        // the name.
        QTest::newRow("hiragana for katakana before kanji")
            << QStringLiteral("とよた自動車") << "7203"
            << "";
        // The fold gives トヨタジドウシャ. It maps characters one by one and knows no readings, so 自動車 is
        // not reached.
        QTest::newRow("a reading is no spelling")
            << QStringLiteral("とよたじどうしゃ") << "" << kUnknownName;
        QTest::newRow("vu and a small tsu") << QStringLiteral("ゔぃれっじ") << "2769"
                                            << "";
        QTest::newRow("small tsu and the long-vowel mark")
            << QStringLiteral("きっこーまん") << "2801"
            << "";
        // This folds to キツコーマン, one character away from キッコーマン. `resolve` accepts no near misses.
        QTest::newRow("a big tsu is not a small one")
            << QStringLiteral("きつこーまん") << "" << kUnknownName;
        QTest::newRow("big ya") << QStringLiteral("きやのん") << "7751"
                                << "";
        QTest::newRow("a small ya is not a big one")
            << QStringLiteral("きゃのん") << "" << kUnknownName;
        QTest::newRow("small e") << QStringLiteral("じぇいてくと") << "3001"
                                 << "";
        QTest::newRow("hiragana for an alias") << QStringLiteral("ほんだ") << "4001"
                                               << "";
        QTest::newRow("kanji") << QStringLiteral("本田") << "4001"
                               << "";
        QTest::newRow("Latin") << QStringLiteral("ＨＯＮＤＡ") << "4001"
                               << "";
        // Needs the folded pass: the name mixes a hiragana start with a katakana ending, and only
        // when both sides are all katakana are they equal.
        QTest::newRow("hiragana holdings simplified")
            << QStringLiteral("ひろぎんほーるでぃんぐす") << "7337"
            << "";
        // Found in the first pass: the typed text becomes ひろぎんhd, which is also the simplified
        // name.
        QTest::newRow("a name in hiragana as written") << QStringLiteral("ひろぎんHD") << "7337"
                                                       << "";
        // A label as written beats a longer one that matches only folded.
        QTest::newRow("hiragana as written first") << QStringLiteral("くすりの") << "5592"
                                                   << "";
        // No label holds this text as written, so the second pass runs and the name matches by its
        // beginning, with its own の folded as well.
        QTest::newRow("then folded") << QStringLiteral("くすりのあおき") << "3549"
                                     << "";
        // Katakana is matched as it is written, as it always was.
        QTest::newRow("katakana does not find a hiragana name")
            << QStringLiteral("ヒロギン") << "" << kUnknownName;

        // A code with a market's mark is the code.
        QTest::newRow(".T") << "7203.T"
                            << "7203"
                            << "";
        QTest::newRow(".t") << "7203.t"
                            << "7203"
                            << "";
        // Normalisation makes this 7203.T before the mark is looked for.
        QTest::newRow("full-width .T") << QStringLiteral("７２０３．Ｔ") << "7203"
                                       << "";
        QTest::newRow(".JP") << "7203.JP"
                             << "7203"
                             << "";
        QTest::newRow("space JP") << "7203 JP"
                                  << "7203"
                                  << "";
        // The ideographic space has become a plain one by then, so this is the same case as the
        // row above.
        QTest::newRow("ideographic space jp") << QStringLiteral("7203　jp") << "7203"
                                              << "";
        // 東証 may stand directly before the code, with a space or with a colon; TSE and TYO are
        // tested with a colon, and TSE without one is refused further down.
        QTest::newRow("東証") << QStringLiteral("東証7203") << "7203"
                              << "";
        QTest::newRow("東証 and a space") << QStringLiteral("東証 7203") << "7203"
                                          << "";
        QTest::newRow("東証 and a colon") << QStringLiteral("東証:7203") << "7203"
                                          << "";
        QTest::newRow("東証 full-width") << QStringLiteral("東証：７２０３") << "7203"
                                         << "";
        QTest::newRow("TSE:") << "TSE:7203"
                              << "7203"
                              << "";
        QTest::newRow("tyo: and a space") << "tyo: 7203"
                                          << "7203"
                                          << "";
        QTest::newRow("a letter code") << "130a.T"
                                       << "130A"
                                       << "";
        QTest::newRow("spaces around") << QStringLiteral(" 東証7203\u3000") << "7203"
                                       << "";
        // With the mark removed the rest is still shaped like a code, so the message speaks of an
        // unknown code and not of an unknown name.
        QTest::newRow("an unknown code with a mark") << "9999.T"
                                                     << "" << kUnknownCode;
        QTest::newRow("東証 and an unknown code")
            << QStringLiteral("東証9999") << "" << kUnknownCode;
        // Only a code takes a mark, and only these marks.
        QTest::newRow("leading zero") << "0123.T"
                                      << "" << kUnknownName;
        QTest::newRow("the start of a code") << "72.T"
                                             << "" << kUnknownName;
        // What is left without the mark is too long for a code, so the whole text is searched as a
        // name, mark included. The other refused rows end in the same message.
        QTest::newRow("five digits") << "72035.T"
                                     << "" << kUnknownName;
        QTest::newRow("no dot") << "7203T"
                                << "" << kUnknownName;
        QTest::newRow("T after a space") << "7203 T"
                                         << "" << kUnknownName;
        QTest::newRow("JP without a space") << "7203JP"
                                            << "" << kUnknownName;
        QTest::newRow("another market") << "7203.O"
                                        << "" << kUnknownName;
        QTest::newRow("TSE without a colon") << "TSE7203"
                                             << "" << kUnknownName;
        // The mark must be followed by a code. サービス is none, so 東証 stays part of the text and the
        // name matches exactly.
        QTest::newRow("a name starting with 東証") << QStringLiteral("東証サービス") << "9001"
                                                   << "";
    }
    void resolvesWhatPeopleType()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const auto master = CompanyMaster::fromJson(kTypedFixture);
        QVERIFY(master);
        const auto r = master->resolve(input);
        // The condition keeps a missing company from being dereferenced. Every record of this
        // fixture has a code, so an empty expected code passes only when no company was found.
        QCOMPARE(r.company ? r.company->displayCode() : QString(), code);
        QCOMPARE(r.message, message);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code"); // empty when a message is expected
        QTest::addColumn<QString>("message");
        // Record 1001 scores 100003 through its three-character alias, while アオバ電機 gets 10005 as a
        // prefix match: the tier decides before the length does.
        QTest::newRow("alias exact beats longer name prefix") << QStringLiteral("アオバ") << "1001"
                                                              << "";
        QTest::newRow("simplified query equals simplified alias")
            << QStringLiteral("株式会社アオバ") << "1001"
            << "";
        QTest::newRow("hd equals simplified name") << QStringLiteral("アオバＨＤ") << "1001"
                                                   << "";
        QTest::newRow("equal prefix scores, earlier record") << QStringLiteral("アオバ電") << "1002"
                                                             << "";
        // All matches are in the contains tier, where the length decides: the full name of 1001
        // has 15 characters and scores 1015, アオバ電機 scores 1005. The length is that of the
        // normalised label, not of the simplified one.
        QTest::newRow("contains, longest label") << QStringLiteral("オバ") << "1001"
                                                 << "";
        QTest::newRow("half-width, name prefix beats alias prefix")
            << QStringLiteral("ﾐﾄﾞﾘ") << "130A"
            << "";
        QTest::newRow("G equals simplified name") << QStringLiteral("ミドリＧ") << "130A"
                                                  << "";
        QTest::newRow("group contained") << QStringLiteral("グループ") << "130A"
                                         << "";
        // The query simplifies to nothing, but no label in this fixture does, so the exact tier
        // stays empty and the unsimplified text matches the beginning of the name of 1001.
        QTest::newRow("kabushiki alone, prefix") << QStringLiteral("株式会社") << "1001"
                                                 << "";
        QTest::newRow("code") << "1001"
                              << "1001"
                              << "";
        QTest::newRow("full-width code") << QStringLiteral("１００１") << "1001"
                                         << "";
        QTest::newRow("code with spaces") << QStringLiteral(" \u3000 1001 \n") << "1001"
                                          << "";
        QTest::newRow("lower-case letter code") << "130a"
                                                << "130A"
                                                << "";
        QTest::newRow("unknown code") << "9999"
                                      << "" << kUnknownCode;
        // A kanji is accepted in the last place, so the text counts as a code and gets the
        // unknown-code message.
        QTest::newRow("digits and kanji is a code")
            << QStringLiteral("100株") << "" << kUnknownCode;
        // These digits have no ASCII compatibility form, so they stay as typed; they still count
        // as digits and lead to the unknown-code message.
        QTest::newRow("Arabic-Indic digits are a code")
            << QStringLiteral("١٢٣٤") << "" << kUnknownCode;
        QTest::newRow("leading zero is no code") << "0101"
                                                 << "" << kUnknownName;
        QTest::newRow("full-width leading zero is no code")
            << QStringLiteral("０１２３") << "" << kUnknownName;
        // The inner space still counts when the code's length is checked. If it were dropped
        // first, as `normalize` does for names, this would find 1001.
        QTest::newRow("five characters is no code") << "10 01"
                                                    << "" << kUnknownName;
        // Upper-casing turns ß into SS, so the text has five characters by then; the length has to
        // be judged after that step.
        QTest::newRow("sharp s grows when upper-cased")
            << QStringLiteral("123ß") << "" << kUnknownName;
        QTest::newRow("empty") << ""
                               << "" << kNoInput;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000") << "" << kNoInput;
        QTest::newRow("white space of every kind")
            << QStringLiteral(" \t\r\n\u2028\u00A0") << "" << kNoInput;
        QTest::newRow("emoji") << QStringLiteral("📈") << "" << kUnknownName;
        // Half of a surrogate pair is malformed UTF-16. It must pass through normalisation and
        // search as an ordinary text without a match.
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << "" << kUnknownName;
        // Control characters are not trimmed as white space, so this counts as input and gets the
        // unknown-name message.
        QTest::newRow("control characters") << QStringLiteral("\u0001\u0002") << "" << kUnknownName;
        QTest::newRow("very long text") << QString(10000, QLatin1Char('x')) << "" << kUnknownName;
    }
    void resolve()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Kept in a local variable because the company in the result points into the rows of this
        // master, which must outlive it.
        const CompanyMaster master = fixtureMaster();
        const auto r = master.resolve(input);
        if (code.isEmpty()) {
            QVERIFY(!r.company);
            QCOMPARE(r.message, message);
        } else {
            // Prints the message `resolve` gave, so a failing row shows why no company came back.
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
        // Held by reference, so draws made here advance the generator inside `colliding` and not a
        // copy of it.
        QRandomGenerator& random = colliding.random();
        QByteArray json = "[";
        for (int r = 0; r < 150; ++r) {
            QStringList aliases;
            // The start value is drawn once, giving zero to two aliases; the loop then counts
            // down.
            for (int a = int(random.bounded(3)); a > 0; --a)
                aliases << QStringLiteral("\"%1\"").arg(text(5));
            // The JSON is put together by hand, so the generated texts must hold no quote or
            // backslash. Name and aliases go in through one `arg` call, which keeps a percent sign
            // in a name from being taken for the next placeholder. Codes run from 5000 to 5149,
            // each used once.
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
            const QString query = text(4);
            // `literalScan` knows nothing about codes, so the two sides are comparable as long as
            // the generated queries are not shaped like one.
            const int expected = literalScan(*master, query);
            const auto r = master->resolve(query);
            // The row number comes from the company's address, which works because the pointer
            // refers to an element of this master's `rows`. Comparing rows also tells apart
            // records whose labels are the same.
            const int got = r.company ? int(r.company - master->rows().data()) : -1;
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(query).arg(got).arg(expected)));
        }
    }

    // A repeated code replaces the index entry but not the record: both rows remain, and the
    // earlier one can still be found by its name.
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

    void codesInTheFileAreOnlyUpperCased()
    {
        const auto master = CompanyMaster::fromJson(R"([
            {"code": "１２３４", "name": "Wide"}, {"code": " 1235", "name": "Spaced"},
            {"code": 1236, "name": "Number"}, {"code": "123b", "name": "Lower"}])");
        QVERIFY(master);
        // Typed text is normalised and trimmed, but codes from the list are not. The wide １２３４ and
        // the code with a leading space therefore match no typed code.
        QCOMPARE(master->resolve("1234").message, kUnknownCode);
        QCOMPARE(master->resolve("1235").message, kUnknownCode);
        // A code given as a JSON number is read as its digits.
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
        // Record 2222 wins in the exact tier with 100004, although 1111 comes first and scores
        // 10010 by its beginning.
        QCOMPARE(master->resolve(QStringLiteral("株式会社")).company->code, QStringLiteral("2222"));
    }

    // Members of an unexpected type are passed over without failing the load, and the usable ones
    // beside them are kept. Each element must still be an object; `loadingFails` covers the
    // others.
    void oddMembersNeverAbortASearch()
    {
        const auto master = CompanyMaster::fromJson(R"([
            {"code": null, "name": 5, "aliases": "x"},
            {"code": true, "name": ["a"], "aliases": [null, "", 7, {"a": 1}, "Real"]},
            {},
            {"code": "3333", "name": "First", "name": "Twice", "aliases": ["Gone"], "aliases": ["Kept"]},
            {"code": {"nested": [1]}, "name": {"x": "NotAName"}, "aliases": [["Nested"], {"y": "Obj"}, "Fine"]}])");
        QVERIFY(master);
        // Compared by address, as this record has no plain code or name to recognise it by. The
        // null, the empty text and the object before the alias must not end the reading of the
        // list.
        QCOMPARE(master->resolve("Real").company, &master->rows()[1]);
        // For a repeated key the last value holds, for the name as for the aliases. Index 3 also
        // shows that the empty object before it takes up a row.
        QCOMPARE(master->rows()[3].name, QStringLiteral("Twice"));
        QCOMPARE(master->rows()[3].aliases, QStringList{"Kept"});
        QVERIFY(master->rows()[4].code.isEmpty());
        QVERIFY(master->rows()[4].name.isEmpty());
        QCOMPARE(master->rows()[4].aliases, QStringList{"Fine"});
        // A text nested inside an object given as the name must not turn into a label.
        QCOMPARE(master->resolve("NotAName").message, kUnknownName);
        // A whole number counts by its digits, as it does for `code`.
        QCOMPARE(master->resolve("5").company, &master->rows()[0]);
    }

    // Well-formed JSON whose top value is not an array loads without an error as a list with no
    // records, unlike an array that holds something other than objects.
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
        // Whether a text is a code is judged by its form, so even an empty master tells the two
        // messages apart.
        QCOMPARE(master->resolve("1001").message, kUnknownCode);
        QCOMPARE(master->resolve(QStringLiteral("アオバ")).message, kUnknownName);
    }

    void loadingFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The fixture behind the mark is the one that loads elsewhere, so the mark alone must
        // cause the failure.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + kFixture;
        QTest::newRow("truncated") << kFixture.left(kFixture.size() / 2);
        QTest::newRow("not UTF-8") << QByteArray("[{\"code\": \"1001\", \"name\": \"\xFF\"}]");
        // The byte 0x83 can't start a character in UTF-8, so text in this encoding is refused
        // instead of being read as garbled names.
        QTest::newRow("Shift_JIS text") << QByteArray("[{\"name\": \"\x83\x67\x83\x88\x83\x5E\"}]");
        // One wrong element fails the whole load; the good record before it is not kept.
        QTest::newRow("number element") << QByteArray(R"([{"code": "1001"}, 5])");
        QTest::newRow("null element") << QByteArray(R"([null])");
        // An empty file is no JSON value, so it fails, whereas an empty array is a valid list.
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
        // Closing writes out what is still buffered; without it `load` might read a shorter file.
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
        // Cleared so that the message of the first failure can't satisfy the check after the
        // second.
        error.clear();
        QVERIFY(!CompanyMaster::load(dir.path(), &error)); // a directory cannot be read
        QVERIFY(!error.isEmpty());
    }
};

// Runs the tests with a `QCoreApplication`, so no display is needed. The include after it brings
// in the moc output, which a `Q_OBJECT` class defined in a source file requires.
QTEST_GUILESS_MAIN(TestCompanyMaster)
#include "tst_company_master.moc"
