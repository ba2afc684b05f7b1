/*
 * Runs the real data file through the lookups that serve typed text. initTestCase loads the file
 * once into m_master, and every later check reads that one object through rows, byCode, resolve or
 * suggest. The first checks compare the records with themselves, so they hold for the data as a
 * whole; the table-driven ones pin chosen inputs to chosen codes. resolve gives one company or a
 * message, while suggest gives a list and tolerates a slip, so the same misspelt text can be
 * refused by one and answered by the other.
 */
#include "company/company_master.h"

#include <QSet>
#include <QTest>
#include <optional>

using tickora::company::CompanyMaster;

// The company master that ships beside the executable: it loads, holds every
// listed issue, and what people type finds the company they mean.
class TestShippedMaster : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them if it fails, which is why they use
    // m_master without testing it first.
    void initTestCase()
    {
        QString error;
        m_master =
            CompanyMaster::load(QString(TICKORA_RUNTIME_DIR) + "/data/companies.json", &error);
        QVERIFY2(m_master.has_value(), qPrintable(error));
    }

    void holdsEveryListedIssueOnce()
    {
        // Bound by reference because addresses are compared below: a copy of the rows would hold
        // its companies elsewhere, and no pointer from byCode would match.
        const auto& rows = m_master->rows();
        // Count, first code and last code belong to the shipped list, so replacing the data file
        // means updating all three.
        QCOMPARE(rows.size(), size_t(4335));
        QCOMPARE(rows.front().code, QStringLiteral("1301"));
        QCOMPARE(rows.back().code, QStringLiteral("9997"));

        QSet<QString> codes;
        for (const auto& company : rows) {
            QVERIFY2(!company.code.isEmpty() && !company.name.isEmpty(), qPrintable(company.code));
            codes.insert(company.code);
            // Compares addresses, not contents. If two records had one code, byCode could return
            // only one of them and the other would fail here.
            QCOMPARE(m_master->byCode(company.code), &company);
        }
        // The set drops repeated codes, so equal sizes mean that each record has its own code.
        QCOMPARE(codes.size(), qsizetype(rows.size()));
    }

    void keepsListedNamesAsTheyAre()
    {
        // The listed name keeps its full-width letters, although a search accepts the half-width
        // spelling too. Folding is for matching and must not reach the stored name.
        QCOMPARE(m_master->byCode(QStringLiteral("8306"))->name,
                 QStringLiteral("三菱ＵＦＪフィナンシャル・グループ"));
        QCOMPARE(m_master->byCode(QStringLiteral("6752"))->name,
                 QStringLiteral("パナソニック ホールディングス"));
        QCOMPARE(m_master->byCode(QStringLiteral("7203"))->name, QStringLiteral("トヨタ自動車"));
        QVERIFY(
            m_master->byCode(QStringLiteral("7203"))->aliases.contains(QStringLiteral("トヨタ")));
    }

    // Every name and alias finds its own issue; no longer label that merely
    // starts with it or contains it wins over it.
    void everyLabelFindsItsOwnIssue()
    {
        // resolve gives one company for one text, so a label given to two issues fails for one of
        // them. A new alias in the data file therefore has to be unique across all issues.
        for (const auto& company : m_master->rows()) {
            QStringList labels = company.aliases;
            labels.prepend(company.name);
            for (const QString& label : labels) {
                const auto result = m_master->resolve(label);
                // Has to come before the next check, which dereferences result.company to build
                // its message.
                QVERIFY2(result.company, qPrintable(label));
                QVERIFY2(result.company->code == company.code,
                         qPrintable(label + " -> " + result.company->code));
            }
        }
    }

    void findsWhatPeopleMean_data()
    {
        QTest::addColumn<QString>("input");
        // Rows may stream a plain literal into this column because Qt Test stores a const char* as
        // a QString; the column type has to stay QString for that.
        QTest::addColumn<QString>("code");

        // Short names that also begin longer names of other issues.
        QTest::newRow("トヨタ, not トヨタ紡織") << QStringLiteral("トヨタ") << "7203";
        QTest::newRow("日産, not 日産東京販売") << QStringLiteral("日産") << "7201";
        QTest::newRow("野村, not a REIT") << QStringLiteral("野村") << "8604";
        QTest::newRow("伊藤忠, not 伊藤忠エネクス") << QStringLiteral("伊藤忠") << "8001";
        QTest::newRow("大和ハウス, not its REIT") << QStringLiteral("大和ハウス") << "1925";
        QTest::newRow("楽天, not an ETF") << QStringLiteral("楽天") << "4755";
        QTest::newRow("三井住友") << QStringLiteral("三井住友") << "8316";
        QTest::newRow("NTT, not NTT都市開発") << QStringLiteral("NTT") << "9432";
        // Short names.
        QTest::newRow("三菱UFJ") << QStringLiteral("三菱UFJ") << "8306";
        QTest::newRow("ソニー") << QStringLiteral("ソニー") << "6758";
        QTest::newRow("ソフトバンクG") << QStringLiteral("ソフトバンクG") << "9984";
        QTest::newRow("日立") << QStringLiteral("日立") << "6501";
        QTest::newRow("ユニクロ") << QStringLiteral("ユニクロ") << "9983";
        // refuses_data shows that resolve does not forgive a slip, so this common misspelling has
        // to match in its own right, not as a near miss.
        QTest::newRow("キャノン misspelt") << QStringLiteral("キャノン") << "7751";
        QTest::newRow("ユニチャーム without the dot") << QStringLiteral("ユニチャーム") << "8113";
        // English names, in any case.
        QTest::newRow("toyota") << QStringLiteral("toyota") << "7203";
        QTest::newRow("SONY") << QStringLiteral("SONY") << "6758";
        QTest::newRow("Nintendo") << QStringLiteral("Nintendo") << "7974";
        QTest::newRow("SoftBank Group") << QStringLiteral("SoftBank Group") << "9984";
        QTest::newRow("MUFG") << QStringLiteral("MUFG") << "8306";
        // Listed names still find their own issue.
        QTest::newRow("ソフトバンク") << QStringLiteral("ソフトバンク") << "9434";
        // The counterpart of the first row: the short name inside this text belongs to 7203, yet
        // the full listed name has to win and give 3116.
        QTest::newRow("トヨタ紡織") << QStringLiteral("トヨタ紡織") << "3116";
        QTest::newRow("日立建機") << QStringLiteral("日立建機") << "6305";
        QTest::newRow("ＴＯＫＹＯ ＢＡＳＥ") << QStringLiteral("ＴＯＫＹＯ ＢＡＳＥ") << "3415";
        // Half-width and full-width input.
        QTest::newRow("half-width ｿﾆｰ") << QStringLiteral("ｿﾆｰ") << "6758";
        // Needs both foldings at once, width and letter case, to meet the same label as the row
        // "toyota".
        QTest::newRow("full-width ＴＯＹＯＴＡ") << QStringLiteral("ＴＯＹＯＴＡ") << "7203";
        QTest::newRow("full-width 三菱ＵＦＪ") << QStringLiteral("三菱ＵＦＪ") << "8306";
        // The listed name spells out the word that is shortened to ＨＤ here, so the row covers the
        // abbreviation as well as the U+3000 space.
        QTest::newRow("ideographic space inside") << QStringLiteral("パナソニック　ＨＤ") << "6752";
        // Codes.
        QTest::newRow("code") << QStringLiteral("7203") << "7203";
        QTest::newRow("full-width code") << QStringLiteral("７２０３") << "7203";
        // The leading space is U+3000 and the trailing one is ASCII; both have to go before the
        // text is recognised as a code.
        QTest::newRow("code with spaces around") << QStringLiteral("　8306 ") << "8306";
    }
    void findsWhatPeopleMean()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        const auto result = m_master->resolve(input);
        QVERIFY2(result.company, qPrintable(result.message));
        QCOMPARE(result.company->code, code);
    }

    // What the suggestion list shows as people type: the codes their first
    // digits start, in order, and for a name with a slip of the finger the
    // company meant (first, or beside an equally close name).
    void suggestsWhatPeopleMean_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("first"); // the list starts with them, or just holds them

        QTest::newRow("720") << QStringLiteral("720")
                             << QStringList{"7201", "7202", "7203", "7205", "7208"} << true;
        // Eight codes are as many as suggest returns by default, so this row fixes the whole list,
        // not just its beginning.
        QTest::newRow("13") << QStringLiteral("13") << QStringList{"1301", "1305", "1306", "1308",
                                                                   "1309", "1311", "1319", "1320"}
                            << true;
        QTest::newRow("full-width ７２")
            << QStringLiteral("７２") << QStringList{"7201", "7202", "7203", "7205"} << true;
        QTest::newRow("a whole code") << QStringLiteral("７２０３") << QStringList{"7203"} << true;
        // One character differs from the alias トヨタ of 7203, and a near miss of a whole label ranks
        // above one of a longer label's beginning, which puts 7203 ahead of 3116.
        QTest::newRow("トヨダ") << QStringLiteral("トヨダ") << QStringList{"7203"} << true;
        // The voicing mark is a separate character in half-width text. It has to be composed with
        // its kana first, leaving one changed character as in the row above.
        QTest::newRow("half-width ﾄﾖﾀﾞ") << QStringLiteral("ﾄﾖﾀﾞ") << QStringList{"7203"} << true;
        QTest::newRow("みずほフィナンシャルグルーブ")
            << QStringLiteral("みずほフィナンシャルグルーブ") << QStringList{"8411"} << true;
        // One letter is missing, where the rows above have one changed.
        QTest::newRow("Nintedo") << QStringLiteral("Nintedo") << QStringList{"7974"} << true;
        QTest::newRow("パナソニクHD")
            << QStringLiteral("パナソニクHD") << QStringList{"6752"} << true;
        // ソトー is as close as ソニー and comes first in the list.
        QTest::newRow("ソミー") << QStringLiteral("ソミー") << QStringList{"6758"} << false;
    }
    void suggestsWhatPeopleMean()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, codes);
        QFETCH(bool, first);
        QStringList suggested;
        for (const auto* company : m_master->suggest(input))
            suggested << company->code;
        if (first) {
            // mid stops at the end of the list, so too few suggestions show up as a failed
            // comparison, not as a read out of range.
            QCOMPARE(suggested.mid(0, codes.size()), codes);
        } else {
            for (const QString& code : codes)
                QVERIFY2(suggested.contains(code), qPrintable(suggested.join(' ')));
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        const QString unknownCode = QStringLiteral("登録されていない証券コードです。");
        // The list of 2023-12-29 has no code with a letter; one is still
        // taken as a code and never matched against names.
        QTest::newRow("code with a letter") << QStringLiteral("130A") << unknownCode;
        // Has to be folded to 130A before the text is classed as code or name; otherwise it would
        // be searched as a name and get the other message.
        QTest::newRow("code with a lower-case letter") << QStringLiteral("１３０ａ") << unknownCode;
        QTest::newRow("unlisted code") << QStringLiteral("9999") << unknownCode;
        QTest::newRow("a name with a typo")
            << QStringLiteral("トヨダ")
            << QStringLiteral("企業名を特定できません。証券コードを入力してください。");
        QTest::newRow("unknown name")
            << QStringLiteral("存在しない会社")
            << QStringLiteral("企業名を特定できません。証券コードを入力してください。");
        // Trimming leaves nothing, which counts as no input and asks for some, instead of
        // reporting an unknown name.
        QTest::newRow("only spaces")
            << QStringLiteral("　 ")
            << QStringLiteral("企業名または証券コードを入力してください。");
    }
    void refuses()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        const auto result = m_master->resolve(input);
        QVERIFY(!result.company);
        QCOMPARE(result.message, message);
    }

private:
    // Empty until initTestCase fills it. byCode returns pointers to the records held in here, so
    // it must not be replaced while a test still uses one.
    std::optional<CompanyMaster> m_master;
};

// Starts a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestShippedMaster)
#include "tst_shipped_master.moc"
