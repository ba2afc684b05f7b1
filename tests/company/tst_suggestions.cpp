// Suggestions for what is typed so far: the codes that start with typed
// digits, the master's own ranking of labels, then labels one typo away;
// each company once, cut to a limit, and only companies that a search for
// their code finds.
#include "colliding_text.h"
#include "company/company_master.h"
#include "company/name_match.h"
#include "core/text.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using tickora::company::codeWithoutMarket;
using tickora::company::Company;
using tickora::company::CompanyMaster;
using tickora::company::foldKana;
using tickora::company::holdsHiragana;
using tickora::company::isCodeStart;
using tickora::company::isDirectCode;
using tickora::company::normalize;
using tickora::company::simplifyNormalized;

namespace {

// Records whose order decides ties. Ten サクラ companies go past the limit;
// the two フタゴ records and コードナシ are not found by their codes (none,
// and a code that a later record takes). The records after them are found by
// typos and by the start of their codes; the ミカン records crowd one
// another with typos.
const QByteArray kFixture = R"([
  {"code": "1001", "name": "株式会社アオバホールディングス", "aliases": ["アオバ"]},
  {"code": "1002", "name": "アオバ電機", "aliases": []},
  {"code": "1005", "name": "アオバ電工"},
  {"code": "1006", "name": "アオバ電子工業"},
  {"code": "130A", "name": "ミドリグループ", "aliases": ["ミドリG"]},
  {"code": "2001", "name": "ヤマトアオバ", "aliases": ["アオバ運輸"]},
  {"code": "3001", "name": "1001ホールディングス"},
  {"code": "6501", "name": "日立製作所", "aliases": ["日立", "Hitachi"]},
  {"code": "9001", "name": "スマイル😀食堂"},
  {"code": "8001", "name": "サクラ商事"},
  {"code": "8002", "name": "サクラ工業"},
  {"code": "8003", "name": "サクラ電機"},
  {"code": "8004", "name": "サクラ物産"},
  {"code": "8005", "name": "サクラ製薬"},
  {"code": "8006", "name": "サクラ建設"},
  {"code": "8007", "name": "サクラ運輸"},
  {"code": "8008", "name": "サクラ食品"},
  {"code": "8009", "name": "サクラ化学"},
  {"code": "8010", "name": "サクラ銀行"},
  {"name": "コードナシ商事"},
  {"code": "5001", "name": "フタゴ前"},
  {"code": "5001", "name": "フタゴ後"},
  {"code": "7203", "name": "トヨタ自動車"},
  {"code": "3116", "name": "トヨタ紡織"},
  {"code": "7201", "name": "ハヤテ自動車"},
  {"code": "7205", "name": "ミノ自動車"},
  {"code": "7202", "name": "いすゞ自動車"},
  {"code": "6758", "name": "ソニー"},
  {"code": "8152", "name": "ソマール工業"},
  {"code": "4001", "name": "大ミナト"},
  {"code": "4002", "name": "ミナミ化成工業"},
  {"code": "1332", "name": "ニッスイ"},
  {"code": "1309", "name": "上場投信"},
  {"code": "1301", "name": "極洋"},
  {"code": "2013", "name": "13号館"},
  {"code": "4101", "name": "ミカン"},
  {"code": "4102", "name": "ミカサ"},
  {"code": "4103", "name": "ミカド"},
  {"code": "4104", "name": "ニカン"},
  {"code": "5592", "name": "くすりの窓口"},
  {"code": "3549", "name": "クスリのアオキホールディングス"}
])";

const CompanyMaster& fixtureMaster()
{
    static const CompanyMaster master = [] {
        QString error;
        auto loaded = CompanyMaster::fromJson(kFixture, &error);
        if (!loaded)
            qFatal("fixture does not load: %s", qPrintable(error));
        return *loaded;
    }();
    return master;
}

QStringList codesOf(const std::vector<const Company*>& companies)
{
    QStringList out;
    for (const Company* c : companies)
        out << c->displayCode();
    return out;
}

// Whether the search field, given this record's code, shows this record.
bool foundByItsCode(const CompanyMaster& master, const Company& company)
{
    const QString upper = tickora::core::trimWhitespace(
                              company.displayCode().normalized(QString::NormalizationForm_KC))
                              .toUpper();
    return isDirectCode(upper) && master.byCode(upper) == &company;
}

// The number of insertions, deletions and changes of code points that turn
// a into b.
qsizetype editDistance(const QList<uint>& a, const QList<uint>& b)
{
    std::vector<qsizetype> previous(size_t(b.size()) + 1);
    std::vector<qsizetype> current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = qsizetype(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype change = previous[size_t(j) - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({change, previous[size_t(j)] + 1, current[size_t(j) - 1] + 1});
        }
        std::swap(previous, current);
    }
    return previous.back();
}

// Tiers of a label, best last; 0 for no match.
enum Tier { None, TypoInBeginning, TypoInWhole, Contains, Prefix, Exact };

// How a label's form misses a query's form by one typo: the whole label,
// or else any of its beginnings, at an edit distance of at most one; only
// beginnings within one code point of the query's length can be.
Tier typoTier(const QString& query, const QString& label)
{
    const QList<uint> q = query.toUcs4();
    const QList<uint> l = label.toUcs4();
    if (q.size() < 2)
        return None;
    if (editDistance(q, l) <= 1)
        return TypoInWhole;
    for (qsizetype k = std::max<qsizetype>(0, q.size() - 1); k <= q.size() + 1 && k < l.size();
         ++k) {
        if (editDistance(q, l.mid(0, k)) <= 1)
            return TypoInBeginning;
    }
    return None;
}

// The rules as written: every label of every record normalised anew; the
// record a code names (bare or with a market's mark) first, then for one to
// three digits the records whose codes start with them, in code order; then
// each record ranked by its best label (the best tier, then the longer
// label, then the earliest label), first as written, then, for a text that
// holds hiragana, with hiragana read as katakana in it and in the labels;
// then typos, only for a text that is no code nor the start of one, and two
// at most when anything came before them.
std::vector<const Company*> literalSuggest(const CompanyMaster& master, const QString& raw,
                                           int limit)
{
    std::vector<const Company*> out;
    const QString value =
        tickora::core::trimWhitespace(raw.normalized(QString::NormalizationForm_KC));
    if (value.isEmpty())
        return out;
    const QString upper = value.toUpper();
    const QString code = isDirectCode(upper) ? upper : codeWithoutMarket(upper);
    const bool codeLike = !code.isEmpty() || isCodeStart(upper);
    const bool hiragana = holdsHiragana(normalize(value));
    struct Ranked {
        Tier tier;
        qsizetype length;
        int label;
        const Company* company;
    };
    // Every record by its best label in one form, real tiers or typos.
    const auto ranked = [&](bool folded, bool typos) {
        const auto form = [folded](const QString& text) {
            return folded ? foldKana(normalize(text)) : normalize(text);
        };
        const QString q = form(value);
        const QString sq = simplifyNormalized(q);
        std::vector<Ranked> out;
        int labelNumber = 0;
        for (const Company& company : master.rows()) {
            QStringList labels = company.aliases;
            if (!company.name.isEmpty())
                labels.prepend(company.name);
            Ranked best{None, 0, 0, &company};
            for (const QString& label : labels) {
                const QString n = form(label);
                const QString s = simplifyNormalized(n);
                if (n.isEmpty())
                    continue;
                const int number = labelNumber++;
                const qsizetype len = n.toUcs4().size();
                Tier tier = None;
                if (typos)
                    tier = std::max(typoTier(q, n), typoTier(sq, s));
                else if (q == n || sq == s)
                    tier = Exact;
                else if (n.startsWith(q) || (!sq.isEmpty() && s.startsWith(sq)))
                    tier = Prefix;
                else if (n.contains(q) || (!sq.isEmpty() && s.contains(sq)))
                    tier = Contains;
                if (tier > best.tier || (tier == best.tier && len > best.length))
                    best = {tier, len, number, &company};
            }
            if (best.tier != None)
                out.push_back(best);
        }
        std::stable_sort(out.begin(), out.end(), [](const Ranked& a, const Ranked& b) {
            if (a.tier != b.tier)
                return a.tier > b.tier;
            return a.length != b.length ? a.length > b.length : a.label < b.label;
        });
        return out;
    };
    size_t end = size_t(limit);
    const auto take = [&](const Company* company) {
        if (company && out.size() < end && foundByItsCode(master, *company) &&
            std::find(out.begin(), out.end(), company) == out.end())
            out.push_back(company);
    };
    if (!code.isEmpty())
        take(master.byCode(code));
    if (isCodeStart(upper)) {
        std::vector<const Company*> byCode;
        for (const Company& company : master.rows()) {
            if (company.displayCode().startsWith(upper) && foundByItsCode(master, company))
                byCode.push_back(&company);
        }
        std::sort(byCode.begin(), byCode.end(), [](const Company* a, const Company* b) {
            return a->displayCode() < b->displayCode();
        });
        for (const Company* company : byCode)
            take(company);
    }
    for (const Ranked& r : ranked(false, false))
        take(r.company);
    if (hiragana) {
        for (const Ranked& r : ranked(true, false))
            take(r.company);
    }
    if (codeLike)
        return out;
    if (!out.empty())
        end = std::min(end, out.size() + 2);
    for (const Ranked& r : ranked(hiragana, true))
        take(r.company);
    return out;
}

} // namespace

class TestSuggestions : public QObject {
    Q_OBJECT
private slots:
    void suggest_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("codes");
        const QStringList eightSakura = {"8001", "8002", "8003", "8004",
                                         "8005", "8006", "8007", "8008"};

        // Exact, then prefix, then contains; within a tier the longer label
        // first, then the earlier one; each company by its best label (2001
        // by its alias's prefix, not its name's middle).
        QTest::newRow("ranks and ties")
            << QStringLiteral("アオバ") << 8 << QStringList{"1001", "1006", "1002", "1005", "2001"};
        // After them, labels one typo away fill the list (アオバ is アオバ電
        // without its last character, アオバ運輸 begins with one changed).
        QTest::newRow("longer prefix label first")
            << QStringLiteral("アオバ電") << 8
            << QStringList{"1006", "1002", "1005", "1001", "2001"};
        QTest::newRow("exact name, then typos: a whole label before a beginning")
            << QStringLiteral("アオバ電機") << 8 << QStringList{"1002", "1005", "1006"};
        QTest::newRow("contains only")
            << QStringLiteral("オバ") << 8 << QStringList{"1001", "1006", "2001", "1002", "1005"};
        QTest::newRow("alias exact") << QStringLiteral("日立") << 8 << QStringList{"6501"};
        QTest::newRow("half-width kana")
            << QStringLiteral("ｱｵﾊﾞ") << 8 << QStringList{"1001", "1006", "1002", "1005", "2001"};
        QTest::newRow("full-width Latin, alias prefix")
            << QStringLiteral("ｈｉｔａ") << 8 << QStringList{"6501"};
        QTest::newRow("simplified: kabushiki dropped")
            << QStringLiteral("株式会社アオバ") << 8
            << QStringList{"1001", "1006", "1002", "1005", "2001"};
        QTest::newRow("simplified: HD") << QStringLiteral("アオバＨＤ") << 8 << QStringList{"1001"};
        QTest::newRow("simplified: G") << QStringLiteral("ミドリＧ") << 8 << QStringList{"130A"};
        QTest::newRow("code") << "6501" << 8 << QStringList{"6501"};
        QTest::newRow("full-width code") << QStringLiteral("６５０１") << 8 << QStringList{"6501"};
        QTest::newRow("lower-case letter code") << "130a" << 8 << QStringList{"130A"};
        QTest::newRow("code first, then labels holding it")
            << "1001" << 8 << QStringList{"1001", "3001"};
        QTest::newRow("unknown code") << "9999" << 8 << QStringList();
        // Digits that start a code: the codes that start with them, in code
        // order, before any label; none of them is spelt, so no typos.
        QTest::newRow("three digits start a code") << "650" << 8 << QStringList{"6501"};
        QTest::newRow("code order, not file order")
            << "720" << 8 << QStringList{"7201", "7202", "7203", "7205"};
        QTest::newRow("full-width digits")
            << QStringLiteral("７２") << 8 << QStringList{"7201", "7202", "7203", "7205"};
        QTest::newRow("a letter code in code order, then a label holding the digits")
            << "13" << 8 << QStringList{"1301", "1309", "130A", "1332", "2013"};
        QTest::newRow("the start of a letter code")
            << "130" << 8 << QStringList{"1301", "1309", "130A"};
        QTest::newRow("one digit, cut to the limit")
            << "1" << 4 << QStringList{"1001", "1002", "1005", "1006"};
        QTest::newRow("records their codes do not find are left out")
            << "50" << 8 << QStringList{"5001"};
        QTest::newRow("no typos for the start of a code") << "133" << 8 << QStringList{"1332"};
        QTest::newRow("limit of 8") << QStringLiteral("サクラ") << 8 << eightSakura;
        QTest::newRow("smaller limit")
            << QStringLiteral("サクラ") << 3 << QStringList{"8001", "8002", "8003"};
        QTest::newRow("limit 0") << QStringLiteral("サクラ") << 0 << QStringList();
        QTest::newRow("without a code") << QStringLiteral("コードナシ") << 8 << QStringList();
        QTest::newRow("code taken by a later record")
            << QStringLiteral("フタゴ") << 8 << QStringList{"5001"};
        QTest::newRow("empty") << "" << 8 << QStringList();
        QTest::newRow("white space only")
            << QStringLiteral(" \u3000\t\u00A0 ") << 8 << QStringList();
        QTest::newRow("emoji in a name") << QStringLiteral("😀") << 8 << QStringList{"9001"};
        QTest::newRow("emoji in no name") << QStringLiteral("📈🚀") << 8 << QStringList();
        QTest::newRow("half an emoji") << QString(QChar(0xD83D)) << 8 << QStringList();
        QTest::newRow("10,000 characters") << QString(10000, QChar(0x30A2)) << 8 << QStringList();

        // One typo: a code point added, dropped or changed, against a whole
        // label or one of its beginnings; the whole label first, then the
        // longer label, then the earlier one.
        QTest::newRow("typo: a changed voicing mark in a beginning")
            << QStringLiteral("トヨダ") << 8 << QStringList{"7203", "3116"};
        QTest::newRow("typo: half-width kana and voicing mark")
            << QStringLiteral("ﾄﾖﾀﾞ") << 8 << QStringList{"7203", "3116"};
        QTest::newRow("typo: one added")
            << QStringLiteral("トヨタジ自動車") << 8 << QStringList{"7203"};
        QTest::newRow("typo: one dropped")
            << QStringLiteral("トヨ自動車") << 8 << QStringList{"7203"};
        QTest::newRow("typo: one changed")
            << QStringLiteral("トヨタ白動車") << 8 << QStringList{"7203"};
        QTest::newRow("typo: two characters are enough")
            << QStringLiteral("ドヨ") << 8 << QStringList{"7203", "3116"};
        QTest::newRow("typo: a whole label before a longer beginning")
            << QStringLiteral("ソミー") << 8 << QStringList{"6758", "8152"};
        QTest::newRow("typo: after a match in the middle of a shorter label")
            << QStringLiteral("ミナト") << 8 << QStringList{"4001", "4002"};
        QTest::newRow("typo: in the simplified text")
            << QStringLiteral("株式会社トヨダ") << 8 << QStringList{"7203", "3116"};
        QTest::newRow("typo: an emoji is one character")
            << QStringLiteral("スマイル食堂") << 8 << QStringList{"9001"};
        QTest::newRow("typo: half an emoji is one changed character")
            << (QStringLiteral("スマイル") + QChar(0xD83D) + QStringLiteral("食堂")) << 8
            << QStringList{"9001"};
        QTest::newRow("typo: two typos are too many")
            << QStringLiteral("ドヨダ") << 8 << QStringList();
        QTest::newRow("no typo for one character") << QStringLiteral("ヌ") << 8 << QStringList();
        QTest::newRow("typo: the limit holds")
            << QStringLiteral("トヨダ") << 1 << QStringList{"7203"};
        QTest::newRow("10,000 characters of emoji")
            << QStringLiteral("😀").repeated(5000) << 8 << QStringList();

        // After a real match, typos take two places at most; without one
        // they fill the list.
        QTest::newRow("typos after a real match: two at most")
            << QStringLiteral("ミカン") << 8 << QStringList{"4101", "4102", "4103"};
        QTest::newRow("typos without a real match: as many as there are")
            << QStringLiteral("ミカニ") << 8 << QStringList{"4101", "4102", "4103"};
        QTest::newRow("typos after a real match: the limit holds")
            << QStringLiteral("ミカン") << 2 << QStringList{"4101", "4102"};

        // Hiragana is read as katakana, real matches and typos alike.
        QTest::newRow("hiragana") << QStringLiteral("そにー") << 8 << QStringList{"6758", "8152"};
        QTest::newRow("hiragana, a typo in a beginning")
            << QStringLiteral("とよだ") << 8 << QStringList{"7203", "3116"};
        QTest::newRow("hiragana and katakana mixed")
            << QStringLiteral("ミカさ") << 8 << QStringList{"4102", "4101", "4103"};
        QTest::newRow("hiragana, typos two at most")
            << QStringLiteral("みかん") << 8 << QStringList{"4101", "4102", "4103"};
        // A name in hiragana as written comes before one that matches
        // only folded.
        QTest::newRow("hiragana as written first")
            << QStringLiteral("くすりの") << 8 << QStringList{"5592", "3549"};

        // A code with a market's mark names its company, and is not spelt.
        QTest::newRow(".T") << "7203.T" << 8 << QStringList{"7203"};
        QTest::newRow("東証") << QStringLiteral("東証７２０３") << 8 << QStringList{"7203"};
        QTest::newRow("TSE: and a letter code") << "tse:130a" << 8 << QStringList{"130A"};
        QTest::newRow("an unknown code with a mark") << "9999.T" << 8 << QStringList();
    }
    void suggest()
    {
        QFETCH(QString, input);
        QFETCH(int, limit);
        QFETCH(QStringList, codes);
        const CompanyMaster& master = fixtureMaster();
        const auto suggested = master.suggest(input, limit);
        QCOMPARE(codesOf(suggested), codes);
        // The first suggestion is what a search for the text shows, but for
        // the start of a code, whose codes come first.
        const QString upper =
            tickora::core::trimWhitespace(input.normalized(QString::NormalizationForm_KC))
                .toUpper();
        const auto resolved = master.resolve(input);
        if (resolved.company && foundByItsCode(master, *resolved.company) && limit > 0 &&
            !isCodeStart(upper))
            QCOMPARE(suggested.front(), resolved.company);
    }

    // Enter searches the text as typed: a typo finds its company only by
    // choosing the suggestion, and the start of a code is searched as a
    // name.
    void resolutionTakesNoTypoNorCodeStart_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString unknownName =
            QStringLiteral("企業名を特定できません。証券コードを入力してください。");
        QTest::newRow("changed") << QStringLiteral("トヨダ") << QString() << unknownName;
        QTest::newRow("half-width") << QStringLiteral("ﾄﾖﾀﾞ") << QString() << unknownName;
        QTest::newRow("dropped") << QStringLiteral("トヨ自動車") << QString() << unknownName;
        QTest::newRow("whole label") << QStringLiteral("ソミー") << QString() << unknownName;
        QTest::newRow("digits no label holds") << "720" << QString() << unknownName;
        QTest::newRow("digits a label holds") << "13"
                                              << "2013" << QString();
    }
    void resolutionTakesNoTypoNorCodeStart()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const CompanyMaster& master = fixtureMaster();
        QVERIFY(!master.suggest(input).empty());
        const CompanyMaster::Resolution resolved = master.resolve(input);
        QCOMPARE(resolved.company ? resolved.company->code : QString(), code);
        QCOMPARE(resolved.message, message);
    }

    void theLimitDefaultsToEight()
    {
        QCOMPARE(fixtureMaster().suggest(QStringLiteral("サクラ")).size(), size_t(8));
    }

    void anEmptyMasterSuggestsNothing()
    {
        const auto master = CompanyMaster::fromJson("[]");
        QVERIFY(master);
        QVERIFY(master->suggest("1001").empty());
        QVERIFY(master->suggest(QStringLiteral("アオバ")).empty());
    }

    void suggestionsAgreeWithALiteralScan()
    {
        // Random labels and queries over pieces the rules treat specially,
        // so that ties, prefixes and simplifications collide; some codes are
        // missing or given twice, and some queries are codes.
        tickora::test::CollidingText colliding(20261217);
        const auto text = [&](int maxPieces) { return colliding.text(maxPieces); };
        QRandomGenerator& random = colliding.random();
        QByteArray json = "[";
        for (int r = 0; r < 150; ++r) {
            QStringList aliases;
            for (int a = int(random.bounded(5)); a > 0; --a)
                aliases << QStringLiteral("\"%1\"").arg(text(5));
            const QString code = r % 17 == 0 ? QString() : QString::number(5000 + r % 40);
            json += QStringLiteral("%1{\"code\": \"%2\", \"name\": \"%3\", \"aliases\": [%4]}")
                        .arg(r ? "," : "")
                        .arg(code, text(6), aliases.join(","))
                        .toUtf8();
        }
        json += "]";
        const auto master = CompanyMaster::fromJson(json);
        QVERIFY(master);
        for (int i = 0; i < 600; ++i) {
            QString query = text(4);
            if (i % 10 == 0) // a code, in full-width digits every other time
                query = QString::number(5000 + random.bounded(50));
            if (i % 20 == 0) {
                for (QChar& c : query)
                    c = QChar(0xFF10 + c.digitValue());
            }
            const int limit = i % 3 == 0 ? 3 : 8;
            const QStringList expected = codesOf(literalSuggest(*master, query, limit));
            const QStringList got = codesOf(master->suggest(query, limit));
            QVERIFY2(
                got == expected,
                qPrintable(
                    QStringLiteral("%1: %2 != %3").arg(query, got.join(' '), expected.join(' '))));
        }
    }

    void aLongQueryTakesLittleTime()
    {
        // Every keystroke asks for suggestions; a pasted text of any length
        // must not hold the window up.
        const CompanyMaster& master = fixtureMaster();
        QElapsedTimer timer;
        timer.start();
        for (const QString& query :
             {QString(10000, QChar(0x30A2)), QString(10000, QLatin1Char('a')),
              QStringLiteral("😀").repeated(5000)})
            QVERIFY(master.suggest(query).empty());
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestSuggestions)
#include "tst_suggestions.moc"
