// CSV: records as RFC 4180 spells them, with the lenient corners taken the
// way spreadsheets take them; the portfolio's export byte for byte, read
// back as it was; and files made here the way users and brokers make them,
// good and bad, each with what importing it would do and what the
// confirmation says.
#include "company/company_master.h"
#include "platform/shift_jis.h"
#include "watchlist/csv.h"
#include "watchlist/portfolio_csv.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <limits>
#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#endif
#include <QStringEncoder>

using namespace tickora::watchlist;
using tickora::company::CompanyMaster;

namespace tickora::watchlist {

// QTest finds this overload by argument-dependent lookup, so it has to sit in the namespace of
// ImportEntry. With it a failed comparison prints the code, the holding as shares@cost, then
// upper/lower, instead of saying merely that the values differ.
char* toString(const ImportEntry& e)
{
    // Seventeen significant digits tell any two different doubles apart, so a mismatch in the last
    // bit, as 0.1 + 0.2 against 0.3, doesn't print as two equal numbers. An absent level prints as
    // a dash.
    const auto level = [](std::optional<double> v) {
        return v ? QString::number(*v, 'g', 17) : QStringLiteral("-");
    };
    const QString holding =
        e.holding
            ? QStringLiteral("%1@%2").arg(e.holding->shares).arg(centsNumeral(e.holding->costCents))
            : QStringLiteral("-");
    // The UTF-8 bytes are a temporary that dies with this statement, so they are copied with
    // qstrdup. QTest frees the copy with delete[].
    return qstrdup(QStringLiteral("%1 %2 %3/%4")
                       .arg(e.code, holding, level(e.upper), level(e.lower))
                       .toUtf8()
                       .constData());
}

} // namespace tickora::watchlist

// QTest::addColumn and QFETCH carry values through QVariant, so a type of this project used as a
// column has to be known to the meta-type system. QList columns of these types need no line of
// their own.
Q_DECLARE_METATYPE(tickora::watchlist::ImportEntry)
Q_DECLARE_METATYPE(tickora::watchlist::ExportRow)
Q_DECLARE_METATYPE(tickora::watchlist::ImportPlan::Encoding)
Q_DECLARE_METATYPE(tickora::watchlist::ImportMode)
using LevelMap = QMap<QString, tickora::watchlist::PriceLevels>;
using HoldingMap = QMap<QString, tickora::watchlist::Holding>;
// The maps are declared through their aliases because the comma between the template arguments
// would split the macro's argument in two.
Q_DECLARE_METATYPE(LevelMap)
Q_DECLARE_METATYPE(HoldingMap)

namespace {

using Entries = QList<ImportEntry>;
using Encoding = ImportPlan::Encoding;

const QString kHeader =
    QStringLiteral("証券コード,銘柄名,保有株数,平均取得単価,上限アラート,下限アラート\r\n");
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
// A file without a code column says which names it looked for.
const QString kNoCodeColumn =
    QStringLiteral("証券コードの列がありません。\n探した列名: 証券コード、銘柄コード、コード、"
                   "銘柄コード・ティッカー、code、ticker");

// The braces fill ImportEntry by position, so this order has to follow the order of its members.
// The upper level comes before the lower; both are doubles, and swapping them would still compile.
ImportEntry entry(const QString& code, std::optional<Holding> holding = std::nullopt,
                  std::optional<double> upper = std::nullopt,
                  std::optional<double> lower = std::nullopt)
{
    return {code, holding, upper, lower};
}

// Text as a Japanese broker's download has it, written by the system's
// own converter: Qt's (ICU's) "Shift_JIS", or on Windows, where Qt has none,
// code page 932.
QByteArray shiftJis(const QString& text)
{
#ifdef Q_OS_WIN
    // On Windows wchar_t holds UTF-16 units, which is the form WideCharToMultiByte takes.
    const std::wstring wide = text.toStdWString();
    BOOL lossy = FALSE;
    // The first call has no buffer and returns the number of bytes needed. WC_NO_BEST_FIT_CHARS
    // keeps Windows from putting a look-alike in place of a character the code page lacks; such a
    // character sets lossy instead.
    const int size = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                           nullptr, 0, nullptr, &lossy);
    // The length of the text is passed explicitly, so the count includes no terminating NUL and
    // the array ends up holding the text's bytes and nothing else.
    QByteArray bytes(size, '\0');
    ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), bytes.data(),
                          size, nullptr, &lossy);
    // An empty array stands for failure, whether nothing was written or a character had no place
    // in the code page. initTestCase and import() both rely on that sign.
    return size > 0 && !lossy ? bytes : QByteArray();
#else
    // The encoder is looked up by name at run time. If this build of Qt has no such converter the
    // object is invalid, which the return below turns into an empty array.
    QStringEncoder encoder("Shift_JIS");
    // hasError has a meaning only after encode has run and its result has been converted to bytes,
    // so the bytes are stored before the check.
    const QByteArray bytes = encoder.encode(text);
    return encoder.isValid() && !encoder.hasError() ? bytes : QByteArray();
#endif
}

// The import as the program plans it, with the system's Shift_JIS converter.
ImportPlan planOf(const QByteArray& bytes, const CompanyMaster* master)
{
    // Tests go through here so that the same converter is passed each time. importWithoutShiftJis
    // calls planImport itself, with no converter, to see the refusal.
    return planImport(bytes, master, tickora::platform::shiftJisDecoder());
}

// A record per code, each code listed in the test's master.
QByteArray numbered(int records, int codes)
{
    // Record i has the code 1000 + i % codes and stands on line i + 2. numbered(25, 25) gives 1000
    // to 1024 once each, while numbered(1500, 10) goes round 1000 to 1009. With codes at most 9000
    // the master lists them all.
    QByteArray bytes = kHeader.toUtf8();
    for (int i = 0; i < records; ++i)
        bytes += QByteArray::number(1000 + i % codes) + ",,100,1500,,\r\n";
    return bytes;
}

} // namespace

// Each slot named with _data fills the table of rows for the slot of the same name, which QTest
// then runs once per row. The master is built once in initTestCase and is read, not changed, by
// the tests after it.
class TestPortfolioCsv : public QObject {
    Q_OBJECT

    // 7203, 6758, 9984, 130A and 1000 to 9999.
    std::optional<CompanyMaster> m_master;

private slots:
    // QTest runs this before the other slots and, if it fails, runs none of them. The tests can
    // therefore dereference m_master without a check of their own.
    void initTestCase()
    {
        // The array is left open here so that the loop can append to it. One code is given as 130a
        // in lower case, while the rows below expect 130A with no note about an unknown code, so
        // the match can't depend on case.
        QString json = QStringLiteral(R"([{"code":"7203","name":"トヨタ自動車"},)"
                                      R"({"code":"6758","name":"ソニーグループ"},)"
                                      R"({"code":"9984","name":"ソフトバンクグループ"},)"
                                      R"({"code":"130a","name":"新しい会社"})");
        // The three codes named above are left out of the loop, so none is listed twice and each
        // keeps its own name. Together with them the range 1000 to 9999 has no gaps.
        for (int code = 1000; code <= 9999; ++code)
            if (code != 7203 && code != 6758 && code != 9984)
                json += QStringLiteral(R"(,{"code":"%1","name":"会社%1"})").arg(code);
        // The closing bracket completes the array before it is parsed.
        m_master = CompanyMaster::fromJson((json + u']').toUtf8());
        QVERIFY(m_master);
        // One character is converted to learn whether this system can write Shift_JIS at all.
        // Without this check the rows made with shiftJis would carry empty bytes and fail for a
        // reason hard to see.
        QVERIFY(!shiftJis(QStringLiteral("表")).isEmpty());
    }

    // The lines column holds where each record begins, counted from 1. openQuoteLine is 0 when
    // each quote is closed, and otherwise the line on which the open quote stands.
    void reader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<int>("openQuoteLine");
        using Records = QList<QStringList>;
        using Lines = QList<int>;
        QTest::newRow("LF") << "a,b\nc,d\n" << Records{{"a", "b"}, {"c", "d"}} << Lines{1, 2} << 0;
        QTest::newRow("CRLF") << "a,b\r\nc,d\r\n"
                              << Records{{"a", "b"}, {"c", "d"}} << Lines{1, 2} << 0;
        QTest::newRow("no break after the last")
            << "a,b\r\nc,d" << Records{{"a", "b"}, {"c", "d"}} << Lines{1, 2} << 0;
        // The kind of break is judged at each line end and not once for the whole text, so a file
        // put together from two sources still splits into three records here.
        QTest::newRow("both breaks in one text")
            << "a\r\nb\nc" << Records{{"a"}, {"b"}, {"c"}} << Lines{1, 2, 3} << 0;
        // Each comma opens one more field, even at the end of a line: \",a,,\" has three commas
        // and so four fields. The second record, a lone comma with no break after it, has two.
        QTest::newRow("empty fields")
            << ",a,,\n," << Records{{"", "a", "", ""}, {"", ""}} << Lines{1, 2} << 0;
        // An empty line is a record with one empty field. It has to be kept because it moves the
        // line numbers on; the import is what passes over blank records.
        QTest::newRow("empty line") << "a\n\nb\n"
                                    << Records{{"a"}, {""}, {"b"}} << Lines{1, 2, 3} << 0;
        // No text gives no record at all, unlike an empty line, which gives one.
        QTest::newRow("nothing") << "" << Records{} << Lines{} << 0;
        QTest::newRow("commas and doubled quotes inside quotes")
            << R"("a,b","say ""hi""","",c)" << Records{{"a,b", R"(say "hi")", "", "c"}} << Lines{1}
            << 0;
        // A record's line is where it begins; the breaks inside count.
        QTest::newRow("line breaks inside quotes")
            << "\"x\r\ny\",1\r\n\"p\nq\n\",2\nlast"
            << Records{{"x\r\ny", "1"}, {"p\nq\n", "2"}, {"last"}} << Lines{1, 3, 6} << 0;
        // A CR belongs to a line break only directly before an LF. In \"c\\r\\r\\n\" the second CR
        // goes with the break and the first stays in the field, and the CR after d, with no LF
        // behind it, stays too. Lone CRs don't count as lines.
        QTest::newRow("a lone CR is text")
            << "a\rb,c\r\r\nd\r" << Records{{"a\rb", "c\r"}, {"d\r"}} << Lines{1, 2} << 0;
        // What follows a closing quote is joined to the field up to the next comma, so \"ab\" and
        // c make abc. The record isn't refused.
        QTest::newRow("text after a closing quote")
            << "\"ab\"c,d" << Records{{"abc", "d"}} << Lines{1} << 0;
        // A quote opens a quoted field only as the field's first character. Here both quotes are
        // plain text, and the one at the very end doesn't count as left open.
        QTest::newRow("a quote inside an unquoted field")
            << "ab\"c,d\"" << Records{{"ab\"c", "d\""}} << Lines{1} << 0;
        // The space comes first, so the field is unquoted, the quotes are text and the comma
        // between them splits it into two fields.
        QTest::newRow("a space before a quote")
            << " \"a,b\"" << Records{{" \"a", "b\""}} << Lines{1} << 0;
        QTest::newRow("open quote") << "a\n\"b,c\nd\n" << Records{{"a"}} << Lines{1} << 2;
        QTest::newRow("open after a doubled quote")
            << "k\n\nv,\"a\"\"" << Records{{"k"}, {""}} << Lines{1, 2} << 3;
    }
    // Fields and starting lines are gathered into separate lists, so a failure says whether the
    // splitting or the line counting went wrong.
    void reader()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        const CsvRead read = readCsv(text);
        QList<QStringList> fields;
        QList<int> starts;
        for (const CsvRecord& record : read.records) {
            fields << record.fields;
            starts << record.line;
        }
        QCOMPARE(fields, records);
        QCOMPARE(starts, lines);
        QTEST(read.openQuoteLine, "openQuoteLine");
    }

    // A field is quoted if it holds a comma, a quote, an LF or a CR. Spaces at the ends and an
    // empty field are written bare, which is sound because readCsv trims nothing.
    void writer_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "7203"
                               << "7203";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces and Japanese") << " トヨタ 自動車 "
                                             << " トヨタ 自動車 ";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << R"(say "hi")"
                               << R"("say ""hi""")";
        QTest::newRow("LF") << "a\nb"
                            << "\"a\nb\"";
        // A lone CR is put in quotes even though readCsv would take it as text without them.
        QTest::newRow("CR") << "a\rb"
                            << "\"a\rb\"";
    }
    // The spelling is compared first and then read back through readCsv, so the writer and the
    // reader are held to the same rules.
    void writer()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(csvField(field), written);
        // Each field alone and between others reads back as itself.
        const QString text = csvRecord({field}) + csvRecord({"x", field, "y"});
        // The size is checked before the records are indexed. A field with a break that was left
        // unquoted would already show here as more than two records.
        const CsvRead read = readCsv(text);
        QCOMPARE(read.records.size(), 2);
        QCOMPARE(read.records[0].fields, QStringList{field});
        QCOMPARE(read.records[1].fields, (QStringList{"x", field, "y"}));
        QCOMPARE(read.records[1].line, 2 + int(field.count(u'\n')));
    }

    // Every kind of field: a name with a comma and quotes, a level with a
    // fraction, what a row lacks, and a level no alert could hold.
    void exportBytes()
    {
        // Costs are whole hundredths of a yen: 234567 is written 2345.67 and 1 is written 0.01. A
        // missing holding leaves two empty cells, and the levels 0.0 and NaN come out empty like
        // missing ones.
        const QList<ExportRow> rows{
            {"7203", "トヨタ自動車", Holding{100, 234567}, 3000, 2000.5},
            {"6758", R"(ソニー "G", 本社)", std::nullopt, 15000, std::nullopt},
            {"130A", "", Holding{1000000000, 1}, 0.0, std::numeric_limits<double>::quiet_NaN()},
        };
        // The header is spelled out here and not taken from kHeader, so a change to either the
        // constant or the export's header is noticed.
        QCOMPARE(exportCsv(rows),
                 kBom + QStringLiteral("証券コード,銘柄名,保有株数,平均取得単価,"
                                       "上限アラート,下限アラート\r\n"
                                       "7203,トヨタ自動車,100,2345.67,3000,2000.5\r\n"
                                       "6758,\"ソニー \"\"G\"\", 本社\",,,15000,\r\n"
                                       "130A,,1000000000,0.01,,\r\n")
                            .toUtf8());
    }

    // The expected entries carry no names, since an import takes the code, the holding and the
    // levels. The names are there to put commas, quotes and a break in the way of the cells after
    // them.
    void roundTrip_data()
    {
        QTest::addColumn<QList<ExportRow>>("rows");
        QTest::addColumn<Entries>("entries");
        // The second name ends in a CR LF inside its quotes, so the record covers two lines and
        // the level behind it must still land in the lower column. The third row has a code and
        // nothing else, and is imported as such.
        QTest::newRow("a few companies")
            << QList<ExportRow>{{"7203", "トヨタ自動車", Holding{100, 234567}, 3000, 2000.5},
                                {"6758", "ソニー, \"G\"\r\n", std::nullopt, std::nullopt, 1200},
                                {"130A", "", std::nullopt, std::nullopt, std::nullopt}}
            << Entries{entry("7203", Holding{100, 234567}, 3000, 2000.5),
                       entry("6758", std::nullopt, std::nullopt, 1200), entry("130A")};
        // Doubles whose shortest spellings are long, tiny or huge.
        QTest::newRow("extreme figures")
            << QList<ExportRow>{{"1000", "a", Holding{1000000000, 10000000000}, 0.1 + 0.2, 1e-7},
                                {"1001", "b", Holding{1, 1}, 1e21, 5e-324},
                                {"1002", "c", Holding{3, 10}, 1.0 / 3, std::nullopt}}
            << Entries{entry("1000", Holding{1000000000, 10000000000}, 0.1 + 0.2, 1e-7),
                       entry("1001", Holding{1, 1}, 1e21, 5e-324),
                       entry("1002", Holding{3, 10}, 1.0 / 3)};
        // Exporting no rows still has to give a file that is read as UTF-8 and not refused, though
        // nothing is taken from it.
        QTest::newRow("none") << QList<ExportRow>{} << Entries{};
    }
    // An empty skipped list matters as much as the entries: it shows that no exported row was
    // turned away on the way back. The encoding shows that the file was taken as UTF-8.
    void roundTrip()
    {
        QFETCH(QList<ExportRow>, rows);
        const ImportPlan plan = planOf(exportCsv(rows), &*m_master);
        QTEST(plan.entries, "entries");
        QVERIFY(plan.skipped.isEmpty());
        QCOMPARE(plan.encoding, Encoding::Utf8);
    }

    // Names a spreadsheet would run as formulas, names that begin like the
    // apostrophe that guards them, and names of neither kind; with how the
    // name's cell begins in the file.
    void formulaText_data()
    {
        // The cell column holds the bytes expected directly after \"7203,\". A guarded name is put
        // in quotes as well, even where it has no comma or quote: +81 becomes \"'+81\".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("cell");
        // The expected bytes stop before the Japanese part of the name, as a prefix is enough. The
        // quotes inside the name are doubled because the whole cell is quoted.
        QTest::newRow("=") << R"(=HYPERLINK("http://example.com/","開く"))"
                           << QByteArray(R"("'=HYPERLINK(""http://example.com/"",)");
        QTest::newRow("+") << "+81" << QByteArray(R"("'+81",)");
        QTest::newRow("-") << "-1" << QByteArray(R"("'-1",)");
        QTest::newRow("@") << "@SUM(A1:A9)" << QByteArray("\"'@SUM(A1:A9)\",");
        QTest::newRow("tab") << "\tx" << QByteArray("\"'\tx\",");
        QTest::newRow("CR") << "\rx" << QByteArray("\"'\rx\",");
        // A name that already begins with an apostrophe gets a second one. Reading back takes off
        // exactly one, so without this the name's own apostrophe could be mistaken for the guard
        // and lost.
        QTest::newRow("apostrophe") << "'quoted" << QByteArray(R"("''quoted",)");
        QTest::newRow("apostrophe and =") << "'=1+1" << QByteArray(R"("''=1+1",)");
        QTest::newRow("apostrophes") << "''" << QByteArray("\"'''\",");
        QTest::newRow("plain") << "普通の名前" << QStringLiteral("普通の名前,").toUtf8();
        // Only the first character decides. An equals sign further in, or after a space as in the
        // next row, gets neither a guard nor quotes.
        QTest::newRow("= inside") << "a=b-c" << QByteArray("a=b-c,");
        QTest::newRow("space then =") << " =1" << QByteArray(" =1,");
    }
    // The name's cell begins with the guard where it needs one, and the
    // figures after it stay plain numbers.
    void formulaText()
    {
        // The figures are the same for all names, so the end of the record can be checked against
        // one fixed text.
        QFETCH(QString, name);
        QFETCH(QByteArray, cell);
        const QByteArray bytes = exportCsv({{"7203", name, Holding{100, 250050}, 3000, 2000.5}});
        // The mark and the header are cut off by their lengths in bytes, not in characters,
        // because the export is UTF-8 and the header's characters take three bytes each.
        const QByteArray record = bytes.mid(kBom.size() + kHeader.toUtf8().size());
        QVERIFY2(record.startsWith("7203," + cell), record.constData());
        // The cost of 250050 hundredths is written 2500.5, without a trailing zero, and none of
        // the figures is quoted or guarded. A spreadsheet therefore still sees numbers.
        QVERIFY2(record.endsWith(",100,2500.5,3000,2000.5\r\n"), record.constData());
    }
    // What the export writes reads back as it was: the name through the
    // CSV reader, the holding and the levels through the import.
    void formulaTextReadsBack_data() { formulaText_data(); }
    // The file is read back twice: by readCsv and csvText for the name, which the import's entries
    // don't carry, and by planImport for the figures.
    void formulaTextReadsBack()
    {
        QFETCH(QString, name);
        const QByteArray bytes = exportCsv({{"7203", name, Holding{100, 250050}, 3000, 2000.5}});
        const CsvRead read = readCsv(QString::fromUtf8(bytes.mid(kBom.size())));
        // One record is the header and one is the company. The count also has to hold before
        // records[1] is indexed below, and it would fail if a CR or a quote in a name had broken
        // the record up.
        QCOMPARE(read.records.size(), 2);
        QCOMPARE(read.records[1].fields.size(), 6);
        QCOMPARE(csvText(read.records[1].fields[0]), QStringLiteral("7203"));
        // readCsv removes the quoting and csvText then removes the guard. In that order
        // \"''quoted\" in its quotes becomes ''quoted and then 'quoted, the name as it was given.
        QCOMPARE(csvText(read.records[1].fields[1]), name);
        const ImportPlan plan = planOf(bytes, &*m_master);
        QCOMPARE(plan.entries, Entries{entry("7203", Holding{100, 250050}, 3000, 2000.5)});
        QVERIFY(plan.skipped.isEmpty());
    }
    // A cell read back loses an apostrophe only where the export would have
    // put one; a file written by hand keeps the others.
    void textCell_data()
    {
        // The apostrophe goes when the character after it is one the export guards, such as = or
        // another apostrophe, and stays otherwise. 'abc is kept whole because the export would
        // have written abc without a guard.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("guarded =") << "'=1"
                                   << "=1";
        QTest::newRow("guarded apostrophe") << "''a"
                                            << "'a";
        // With nothing after it the apostrophe guards nothing, so it is the text itself.
        QTest::newRow("apostrophe alone") << "'"
                                          << "'";
        QTest::newRow("apostrophe and letter") << "'abc"
                                               << "'abc";
        QTest::newRow("apostrophe and digits") << "'7203"
                                               << "'7203";
        // A space comes after the apostrophe, and the export doesn't guard a name that begins with
        // a space, so this apostrophe was part of the text.
        QTest::newRow("apostrophe and space") << "' =1"
                                              << "' =1";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("= unguarded") << "=1"
                                     << "=1";
    }
    void textCell()
    {
        QFETCH(QString, field);
        QTEST(csvText(field), "text");
    }

    // The summary column holds the confirmation split into lines. brokerFiles and badInput run
    // import() on their own tables, so their columns must keep these four names and types.
    void import_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<Encoding>("encoding");
        const Entries toyotaAndSony{entry("7203", Holding{100, 234567}, 3000, 2000), entry("6758")};
        const QString toyotaAndSonyLines = QStringLiteral(
            "7203,トヨタ自動車,100,2345.67,3000,2000\r\n6758,ソニーグループ,,,,\r\n");

        QTest::newRow("UTF-8 with a byte-order mark")
            << kBom + (kHeader + toyotaAndSonyLines).toUtf8() << toyotaAndSony
            << QStringList{"2社を読み込みます"} << Encoding::Utf8;
        // No mark and bare LFs: the encoding has to be found from the bytes, and the result must
        // equal that of the row above.
        QTest::newRow("UTF-8 without, LF")
            << QString(kHeader + toyotaAndSonyLines).remove(u'\r').toUtf8() << toyotaAndSony
            << QStringList{"2社を読み込みます"} << Encoding::Utf8;
        // ソ and 表 end in byte 0x5C, a backslash in ASCII; 髙 and ① are Windows' own.
        QTest::newRow("Shift_JIS")
            << shiftJis(kHeader + "7203,トヨタ自動車,100,2345.67,3000,2000\r\n"
                                  "9984,ソフトバンクグループ,\"1,000\",８５００．５,,\r\n"
                                  "6758,髙島屋①表,,,,\r\n")
            << Entries{entry("7203", Holding{100, 234567}, 3000, 2000),
                       entry("9984", Holding{1000, 850050}), entry("6758")}
            << QStringList{"3社を読み込みます"} << Encoding::ShiftJis;
        QTest::newRow("English names, reordered, a record without its code")
            << QByteArray("Lower,CODE,Cost,Shares,Upper,Name\n2000,7203.t,2345.67,100,3000,Toyota\n"
                          "1500\n")
            << Entries{entry("7203", Holding{100, 234567}, 3000, 2000)}
            << QStringList{"1社を読み込みます（1行を読み飛ばします: 3行目 コードがありません）"}
            << Encoding::Utf8;
        // Header names are matched after trimming and after folding full and half width, and so
        // are the values: the code comes out as 130A, \"1,200円\" as 120000 hundredths. The empty
        // lower level at the end stays absent.
        QTest::newRow("other names, full and half width")
            << QString("銘柄名, ｺｰﾄﾞ ,数量,平均取得価額,ＵＰＰＥＲ,下限\n"
                       "新しい会社,１３０ａ,５０,\"1,200円\",\"1,500\",\n")
                   .toUtf8()
            << Entries{entry("130A", Holding{50, 120000}, 1500)} << QStringList{"1社を読み込みます"}
            << Encoding::Utf8;
        // The quoted break moves every later line number on by one.
        QTest::newRow("CRLF and LF, a break in a name")
            << (kHeader + "7203,\"トヨタ\r\n自動車\",100,abc,,\n9984,x,0,1,,\r\n6758\n").toUtf8()
            << Entries{entry("6758")}
            << QStringList{"1社を読み込みます（2行を読み飛ばします: 2行目 取得単価が不正、"
                           "4行目 株数が不正）"}
            << Encoding::Utf8;
        QTest::newRow("share counts and costs")
            << (kHeader + "7203,,-100,1000,,\n6758,,0,1000,,\n9984,,10.5,1000,,\n"
                          "130A,,1000000001,1000,,\n1000,,100,abc,,\n1001,,100,,,\n"
                          "1002,,1000000000,0.01,,\n1003,,,5,,\n")
                   .toUtf8()
            << Entries{entry("1002", Holding{1000000000, 1})}
            << QStringList{"1社を読み込みます（7行を読み飛ばします: 2行目 株数が不正、"
                           "3行目 株数が不正、4行目 株数が不正、5行目 株数が不正、"
                           "6行目 取得単価が不正、ほか2行）"}
            << Encoding::Utf8;
        QTest::newRow("codes and levels, short and empty records")
            << (kHeader + "72031,,,,,\n,トヨタ,,,,\n7203,,,,abc,\n7203,,,,,-5\n"
                          "7203,,,,3000,3000\n7203\n\n , ,,,,\n6758,ソニー\n")
                   .toUtf8()
            << Entries{entry("7203"), entry("6758")}
            << QStringList{"2社を読み込みます（5行を読み飛ばします: 2行目 コードが不正、"
                           "3行目 コードがありません、4行目 上限アラートが不正、"
                           "5行目 下限アラートが不正、6行目 下限が上限以上）"}
            << Encoding::Utf8;
        QTest::newRow("a code twice, the last wins")
            << (kHeader + "7203,,100,2000,,\n6758\n7203,,200,2100,,\n7203,,-1,2200,,\n").toUtf8()
            << Entries{entry("7203", Holding{200, 210000}), entry("6758")}
            << QStringList{"2社を読み込みます（1行を読み飛ばします: 5行目 株数が不正）",
                           "7203 が2回あります（後の行を使います）"}
            << Encoding::Utf8;
        // A Tokyo code begins with a digit: ABCD is a foreign ticker.
        QTest::newRow("codes the master lacks")
            << (kHeader + "0001\n7203\nABCD\n").toUtf8() << Entries{entry("0001"), entry("7203")}
            << QStringList{"2社を読み込みます",
                           "東証の現物株でない1行を読み飛ばします（外国株 1行）",
                           "企業マスターにないコード: 0001（コードのまま読み込みます）"}
            << Encoding::Utf8;
        // The companies 1000 to 1019, each with 100 shares at 1,500 yen, which is what numbered()
        // writes. The two rows below both expect them.
        Entries first20;
        for (int code = 1000; code < 1020; ++code)
            first20 << entry(QString::number(code), Holding{100, 150000});
        // The 26 records name 25 companies, as 1000 comes again at the end. Repeats are merged
        // before the limit of 20 is applied, so five are over and not six.
        QTest::newRow("more than 20 companies")
            << numbered(25, 25) + "1000,,100,1500,,\n"
            << first20
            << QStringList{"20社を読み込みます", "1000 が2回あります（後の行を使います）",
                           "20社を超える5社は読み込みません（1020、1021、1022、1023、1024）"}
            << Encoding::Utf8;
        // Only the first 1,000 records are read, which gives 1000 to 1999: 20 are taken and 980
        // are over. The codes begin to repeat after 9,000 records, beyond what is read, so no
        // repeat is reported.
        QTest::newRow("10,000 records") << numbered(10000, 9000) << first20
                                        << QStringList{"20社を読み込みます",
                                                       "20社を超える980社は読み込みません（1020、10"
                                                       "21、1022、1023、1024、ほか975社）",
                                                       "1,000行を超える9,000行は読みません"}
                                        << Encoding::Utf8;
        // A header without data is not a refusal: the encoding is still reported as UTF-8, where a
        // refused file has None.
        QTest::newRow("a header alone") << kHeader.toUtf8() << Entries{}
                                        << QStringList{"読み込める行がありません。",
                                                       "1行目の見出しの後にデータの行がありません"}
                                        << Encoding::Utf8;
        // When nothing can be taken the reasons get a line of their own, instead of standing in
        // brackets after the number of companies.
        QTest::newRow("nothing to take")
            << (kHeader + "abc\n1234,,1,,,\n").toUtf8() << Entries{}
            << QStringList{"読み込める行がありません。",
                           "2行目 コードが不正、3行目 株数と取得単価の片方だけ"}
            << Encoding::Utf8;
        // Long fields that normalise to far more (U+FDFA is eighteen
        // characters) are no names or codes, and quick to turn away.
        const QString expanding(300000, QChar(0xFDFA));
        // The 300,000 characters take three bytes each in UTF-8, 900,000 in all. The file stays
        // under the size limit, and the code itself is what gets refused.
        QTest::newRow("a long code")
            << (QStringLiteral("code\n") + expanding).toUtf8() << Entries{}
            << QStringList{"読み込める行がありません。", "2行目 コードが不正"} << Encoding::Utf8;
        // The largest file taken: blank lines fill it up.
        QByteArray full = (kHeader + "7203\n").toUtf8();
        // The padding is worked out from the current size, so the file meets kMaxImportBytes
        // exactly and shows that the limit itself is still allowed. The blank lines don't count
        // towards the 1,000 records.
        full += QByteArray(kMaxImportBytes - full.size(), '\n');
        QTest::newRow("exactly 1 MiB")
            << full << Entries{entry("7203")} << QStringList{"1社を読み込みます"} << Encoding::Utf8;

        // Files refused whole.
        const auto refusal = [](const char* name, const QByteArray& bytes, const QString& why) {
            // A file refused whole has no entries and no encoding, and its reason is all the
            // summary says. The reason is split because kNoCodeColumn runs over two lines.
            QTest::newRow(name) << bytes << Entries{} << why.split(u'\n') << Encoding::None;
        };
        refusal("no code column", "銘柄名,保有株数\nトヨタ,100\n", kNoCodeColumn);
        // The same 900,000 bytes now stand where the header should be. They pass the size check,
        // so the answer has to be about the missing column.
        refusal("a long header name", expanding.toUtf8(), kNoCodeColumn);
        refusal("a quote left open", (kHeader + "7203\n6758,\"ソニー,100\n9984\n").toUtf8(),
                QStringLiteral("3行目の引用符（\"）が閉じていません。"));
        refusal("a quote left open after the records read", numbered(1500, 10) + "\"\n",
                QStringLiteral("1,502行目の引用符（\"）が閉じていません。"));
        // Each record is 18 bytes, so 60,000 of them make 1,080,000 bytes, just past the 1,048,576
        // of 1 MiB.
        refusal("2 MiB", numbered(60000, 20),
                QStringLiteral("ファイルが大きすぎます（1 MiB まで）。"));
        QByteArray binary(4096, '\0');
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        // fillRange counts in 32-bit words: 4096 bytes are 1024 of them.
        random.fillRange(reinterpret_cast<quint32*>(binary.data()), binary.size() / 4);
        // The NUL is set after the fill, which would otherwise write over it. With it the row
        // doesn't depend on what the generator happens to give.
        binary[100] = '\0';
        refusal("random bytes with a NUL", binary, QStringLiteral("CSVファイルではありません。"));
        // These bytes are valid UTF-8 and the first line is a good header, so nothing but the
        // control characters can be the reason for the refusal.
        refusal("control characters", QByteArray("code\n\x01\x02\x03\x04,\x05\x06\x07\x08\n"),
                QStringLiteral("CSVファイルではありません。"));
        // The header is good UTF-8, but 0xFF can begin a character in neither encoding. One such
        // byte is enough to refuse the whole file, good header included.
        refusal("neither UTF-8 nor Shift_JIS", kHeader.toUtf8() + "7203,\xff\xfe,,,,\n",
                QStringLiteral("文字コードが UTF-8 でも Shift_JIS でもありません。"));
        // Only the first mark goes; a second one is part of the first name.
        refusal("two byte-order marks", kBom + kBom + kHeader.toUtf8(), kNoCodeColumn);
        refusal("empty", QByteArray(), QStringLiteral("CSVファイルが空です。"));
        // Spaces, a tab and a lone comma are as blank as an empty line, so this file gets the same
        // answer as one of no bytes.
        refusal("blank lines", " \r\n,\n\t\n", QStringLiteral("CSVファイルが空です。"));
    }
    void import()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, summary);
        // shiftJis returns no bytes when it fails. Empty input is accepted only for a row that
        // expects the answer that the file is empty; in any other row it means the test data could
        // not be made.
        QVERIFY(!bytes.isEmpty() || summary.first().contains(u'空'));
        const ImportPlan plan = planOf(bytes, &*m_master);
        QTEST(plan.entries, "entries");
        QTEST(plan.encoding, "encoding");
        // Comparing line by line makes a failure point to the line that differs rather than to one
        // long text.
        QCOMPARE(planSummary(plan).split(u'\n'), summary);
    }

    // Downloads as brokers make them: a summary before the tables, a table
    // per account, unit columns, codes with names or markets, quoted and
    // full-width figures, tab-separated UTF-16, and rows that are no
    // holdings of Tokyo shares among those that are.
    void brokerFiles_data()
    {
        // The same four columns as in import_data, because brokerFiles() runs import() on them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<Encoding>("encoding");
        // The header is kept apart because the first row repeats it for each account's table. The
        // unit column appears twice under one name, yet no note about it is expected: only a
        // repeated column that the import uses is worth one.
        const QString header = QStringLiteral(
            "\"銘柄コード・ティッカー\",\"銘柄\",\"保有数量\",\"［単位］\",\"平均取得価額\","
            "\"［単位］\",\"現在値\",\"評価損益\"\r\n");
        // The lines before the first header and the total row are passed over without being
        // counted as skipped. 7203 is held in both tables: (100 × 250000 + 200 × 280001) / 300 is
        // 270000.67, rounded to 270001 hundredths, for 300 shares.
        QTest::newRow("summary, 特定 and NISA tables, unit columns, Shift_JIS")
            << shiftJis("ポートフォリオ一覧\r\n\"ダウンロード日時\",\"2026/12/29 18:00\"\r\n\r\n"
                        "\"■特定口座\"\r\n" +
                        header +
                        "\"7203\",\"トヨタ自動車\",\"100\",\"株\",\"2,500.00\",\"円\",\"2,900.0\","
                        "\"+40,000\"\r\n"
                        "\"6758\",\"ソニーグループ\",\"50\",\"株\",\"3,100.50\",\"円\",\"3,300.0\","
                        "\"+9,975\"\r\n"
                        "\"合計\",\"\",\"\",\"\",\"\",\"\",\"\",\"+49,975\"\r\n\r\n"
                        "\"■NISA口座(成長投資枠)\"\r\n" +
                        header +
                        "\"7203\",\"トヨタ自動車\",\"200\",\"株\",\"2,800.01\",\"円\",\"2,900.0\","
                        "\"+20,000\"\r\n")
            << Entries{entry("7203", Holding{300, 270001}), entry("6758", Holding{50, 310050})}
            << QStringList{"2社を読み込みます", "2個の表を読みました",
                           "7203 トヨタ自動車: 2口座を合算"}
            << Encoding::ShiftJis;
        // 250,000.5 hundredths a share: half up.
        QTest::newRow("one table with an account column, code and name in one cell")
            << kBom + QString("種別,銘柄コード,口座,保有株数,取得単価,現在値\r\n"
                              "国内株式,7203 トヨタ自動車,特定,100,2500,2900\r\n"
                              "国内株式,7203 トヨタ自動車,NISA,100,2500.01,2900\r\n"
                              "国内株式,ソニーグループ（6758）,一般,50,\"3,100\",3300\r\n"
                              "信用買,9984 ソフトバンクグループ,特定,100,9000,9100\r\n")
                          .toUtf8()
            << Entries{entry("7203", Holding{200, 250001}), entry("6758", Holding{50, 310000})}
            << QStringList{"2社を読み込みます",
                           "東証の現物株でない1行を読み飛ばします（信用取引 1行）",
                           "7203 トヨタ自動車: 2口座を合算"}
            << Encoding::Utf8;
        const QString tabbed = QStringLiteral("銘柄コード\t銘柄名\t保有株数\t平均取得単価\r\n"
                                              "７２０３.T\tトヨタ自動車\t１００\t２，５００\r\n"
                                              "130A\t新しい会社\t\"1,000\"\t\"1,200.50\"\r\n");
        // QStringEncoder writes no byte-order mark unless asked, so the two bytes FF FE are put in
        // front by hand below.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        // The comma can't be the separator here: the figures contain commas, the first of them
        // full width and unquoted. The columns come out right only if the header's tabs are
        // recognised.
        QTest::newRow("tab-separated UTF-16 with full-width figures")
            << QByteArray("\xFF\xFE") + QByteArray(utf16.encode(tabbed))
            << Entries{entry("7203", Holding{100, 250000}), entry("130A", Holding{1000, 120050})}
            << QStringList{"2社を読み込みます"} << Encoding::Utf16;
        // There are two columns of quantities, and 7203 has 0 in the one for shares free to sell;
        // the expected 100 comes from the other. The fund has no code but is counted as a fund,
        // not as a record without a code. Units and the market's name are dropped from the last
        // row.
        QTest::newRow("a foreign ticker and a fund among Tokyo listings")
            << QString("\"商品\",\"コード\",\"銘柄名\",\"売却可能数量\",\"数量\",\"取得単価\"\n"
                       "\"国内株式\",\"7203.T\",\"トヨタ自動車\",\"0\",\"100\",\"2,500.00\"\n"
                       "\"米国株式\",\"AAPL\",\"アップル\",\"10\",\"10\",\"180.00\"\n"
                       "\"投資信託\",\"\",\"eMAXIS Slim 全世界株式\",\"12,345\",\"12,345\","
                       "\"20,000\"\n"
                       "\"国内株式\",\"9984 東証\",\"ソフトバンクグループ\",\"100\",\"100株\","
                       "\"8,500.5円\"\n")
                   .toUtf8()
            << Entries{entry("7203", Holding{100, 250000}), entry("9984", Holding{100, 850050})}
            << QStringList{"2社を読み込みます",
                           "東証の現物株でない2行を読み飛ばします（外国株 1行、投資信託 1行）"}
            << Encoding::Utf8;
        // 93,010 yen for 30 shares is 3,100.333… a share.
        QTest::newRow("a total cost column, a margin table skipped")
            << QString(
                   "■現物\nコード,銘柄名,株数,取得金額,評価額\n6758,ソニーグループ,30,\"93,010\",\n"
                   "■信用建玉\nコード,銘柄名,株数,取得単価\n9984,ソフトバンクグループ,100,9000\n")
                   .toUtf8()
            << Entries{entry("6758", Holding{30, 310033})}
            << QStringList{"1社を読み込みます", "2個の表を読みました",
                           "東証の現物株でない1行を読み飛ばします（信用取引 1行）"}
            << Encoding::Utf8;
        // 250,000 is more than 20 times the price of 2,900, which is 58,000, so it is read as the
        // total: divided by 100 shares it gives 2,500 yen each. 3,100 against a price of 3,300 is
        // left as a cost per share.
        QTest::newRow("a cost that is a total, by the price")
            << QString(
                   "銘柄コード,銘柄名,保有株数,平均取得価額,現在値\n"
                   "7203,トヨタ自動車,100,\"250,000\",2900\n6758,ソニーグループ,100,3100,3300\n")
                   .toUtf8()
            << Entries{entry("7203", Holding{100, 250000}), entry("6758", Holding{100, 310000})}
            << QStringList{"2社を読み込みます",
                           "取得単価が現在値の20倍を超えるため取得金額として読みました: 2行目 7203"}
            << Encoding::Utf8;
        // 9,999,999,989.0… hundredths a share, from a product past 2^63.
        QTest::newRow("large holdings summed exactly")
            << QByteArray("■特定口座\nコード,株数,取得単価\n7203,999999999,99999999.99\n"
                          "6758,600000000,1\n■NISA口座\nコード,株数,取得単価\n"
                          "7203,1,1\n6758,500000000,1\n")
            << Entries{entry("7203", Holding{1000000000, 9999999989}), entry("6758")}
            << QStringList{"2社を読み込みます", "2個の表を読みました",
                           "7203 トヨタ自動車: 2口座を合算",
                           "6758 ソニーグループ: "
                           "2口座を合算（株数が多すぎるため保有は読み込みません）"}
            << Encoding::Utf8;
    }
    // QFETCH looks the columns up by name in the row now running, so import() works on this table
    // as it does on its own.
    void brokerFiles() { import(); }

    // Files that are not what they seem: each says what is wrong with it,
    // and takes nothing it should not.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<Encoding>("encoding");
        // The left column wins, so 100 shares are taken and not 200. The file is still imported,
        // with a note that names the column and the choice.
        QTest::newRow("a name twice in a header")
            << QByteArray("コード,保有株数,保有株数,取得単価\n7203,100,200,2500\n")
            << Entries{entry("7203", Holding{100, 250000})}
            << QStringList{"1社を読み込みます",
                           "1行目の見出しに同じ名前の列があります: 保有株数（左の列を使います）"}
            << Encoding::Utf8;
        QTest::newRow("a header with no data")
            << QByteArray("■特定口座\nコード,株数,取得単価\n\n■NISA口座\nコード,株数,取得単価\n"
                          "7203,100,2500\n")
            << Entries{entry("7203", Holding{100, 250000})}
            << QStringList{"1社を読み込みます", "2個の表を読みました",
                           "2行目の見出しの後にデータの行がありません"}
            << Encoding::Utf8;
        // An unquoted 2,500 becomes two fields and would otherwise be read as 2 shares at 500 yen,
        // so a record with more filled fields than the header is skipped. The extra fields of the
        // second record are empty and do no harm.
        QTest::newRow("more fields than the header")
            << QByteArray("コード,株数,取得単価\n7203,2,500,2500\n6758,100,3000,,\n")
            << Entries{entry("6758", Holding{100, 300000})}
            << QStringList{"1社を読み込みます（1行を読み飛ばします: 2行目 項目が見出しより多い）"}
            << Encoding::Utf8;
        // The unit is removed before the number is judged, so \"0株\" is refused for being zero. A
        // dash for the cost counts as no cost, which leaves shares without their other half.
        QTest::newRow("shares of 0, negative and fractional; no cost")
            << QByteArray("銘柄コード,保有数量,平均取得価額\n7203,0株,2500円\n6758,-100,2500\n"
                          "9984,10.5,2500\n130A,100,-\n")
            << Entries{}
            << QStringList{"読み込める行がありません。",
                           "2行目 株数が不正、3行目 株数が不正、4行目 株数が不正、"
                           "5行目 株数と取得単価の片方だけ"}
            << Encoding::Utf8;
        QByteArray accounts("■特定口座\nコード,株数,取得単価\n1000,100,1000\n1001,100,1000\n"
                            "■NISA口座\nコード,株数,取得単価\n");
        // The second account holds 1000 to 1021, 22 companies, two of which are in the first
        // account as well.
        for (int code = 1000; code < 1022; ++code)
            accounts += QByteArray::number(code) + ",100,1001\n";
        // For 1000 and 1001 the accounts hold 100 shares each at 1,000 and 1,001 yen, which gives
        // 200 shares at 1,000.50. The other 18 come from the second account alone, at 1,001 yen.
        Entries first20{entry("1000", Holding{200, 100050}), entry("1001", Holding{200, 100050})};
        for (int code = 1002; code < 1020; ++code)
            first20 << entry(QString::number(code), Holding{100, 100100});
        // There are 24 records but 22 companies, so two are over the limit and not four: the
        // accounts are merged first and the limit of 20 is applied after.
        QTest::newRow("more than 20 companies after merging")
            << accounts << first20
            << QStringList{"20社を読み込みます", "2個の表を読みました",
                           "1000 会社1000: 2口座を合算", "1001 会社1001: 2口座を合算",
                           "20社を超える2社は読み込みません（1020、1021）"}
            << Encoding::Utf8;
        QByteArray commas("コード,株数,取得単価\n");
        // One line of about a million empty fields, up to the largest size allowed. It is treated
        // as a blank line and not as a record with too many fields, so the header is said to have
        // no data.
        commas += QByteArray(kMaxImportBytes - commas.size(), ',');
        QTest::newRow("1 MiB of commas after a header")
            << commas << Entries{}
            << QStringList{"読み込める行がありません。",
                           "1行目の見出しの後にデータの行がありません"}
            << Encoding::Utf8;
    }
    void badInput() { import(); }

    // Each choice says what it will do, given the watchlist, its levels
    // and its holdings: adding to a full list names the new companies that
    // do not fit and takes those listed already, even past the file's
    // first twenty; replacing names the companies that leave, and the
    // alerts and holdings that go.
    void outcome_data()
    {
        // The first three columns are the state before the import: the watchlist in order, and the
        // levels and holdings by code. The codes column is the watchlist expected afterwards, and
        // lines is the confirmation with an empty line before what the chosen mode does.
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<LevelMap>("levels");
        QTest::addColumn<HoldingMap>("held");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("lines");

        // A full watchlist, 2000 to 2019, and 26 records: ten new
        // companies, ten listed ones, two bad lines, then two listed and
        // two new companies past the first twenty.
        QStringList full;
        for (int code = 2000; code < 2020; ++code)
            full << QString::number(code);
        QByteArray crowded = "code\n";
        // The upper end is left out: add(3000, 3010) writes the ten codes 3000 to 3009.
        const auto add = [&](int from, int to) {
            for (int code = from; code < to; ++code)
                crowded += QByteArray::number(code) + '\n';
        };
        add(3000, 3010);
        add(2000, 2010);
        crowded += "x\n12345\n";
        add(2010, 2012);
        add(3010, 3012);
        const QString skipped = QStringLiteral("（2行を読み飛ばします: 22行目 コードが不正、"
                                               "23行目 コードが不正）");
        // The 12 listed companies are taken, including 2010 and 2011 from beyond the file's first
        // twenty. The list has no room left, so the 12 new ones are turned away, five by name and
        // seven by count, and the watchlist stays as it was.
        QTest::newRow("full list, adding")
            << full << LevelMap() << HoldingMap() << crowded << ImportMode::Add << full
            << QStringList{QStringLiteral("12社を読み込みます") + skipped, "",
                           "12社はウォッチリストに入りきらず読み込みません（3000、3001、3002、"
                           "3003、3004、ほか7社）"};
        // Replacing follows the file's order: the ten new companies and then 2000 to 2009 make up
        // the first twenty.
        QStringList file20;
        for (int code = 3000; code < 3010; ++code)
            file20 << QString::number(code);
        file20 += full.mid(0, 10);
        // Of 24 good codes four are past the limit. 2010 and 2011 are among them, so although the
        // file names them they leave the watchlist with 2012 to 2019, which makes ten.
        QTest::newRow("full list, replacing")
            << full << LevelMap() << HoldingMap() << crowded << ImportMode::Replace << file20
            << QStringList{QStringLiteral("20社を読み込みます") + skipped,
                           "20社を超える4社は読み込みません（2010、2011、3010、3011）", "",
                           "ウォッチリストから外れる10社（2010、2011、2012、2013、2014、ほか5社）"};
        // Listed already, a company past the file's first twenty is taken
        // with what the file says of it.
        QByteArray past = "code,shares,cost\n";
        // These twenty come before 7203 in the file, which makes it the twenty-first company.
        for (int code = 3000; code < 3020; ++code)
            past += QByteArray::number(code) + ",1,1\n";
        past += "7203,300,2800\n";
        QStringList after{"7203"};
        // 7203 takes one of the twenty places and keeps its position at the front, so 3000 to 3018
        // fill the other nineteen and 3019 finds no room.
        for (int code = 3000; code < 3019; ++code)
            after << QString::number(code);
        QTest::newRow("listed, past the first twenty, adding")
            << QStringList{"7203"} << LevelMap() << HoldingMap{{"7203", {100, 250000}}} << past
            << ImportMode::Add << after
            << QStringList{
                   "20社を読み込みます", "",
                   "1社はウォッチリストに入りきらず読み込みません（3019）",
                   "1社の保有をファイルの値に置き換えます:", "7203: 100株 2,500円 → 300株 2,800円"};
        // Each pair is upper, then lower. A QMap is ordered by its keys, which is why the alerts
        // below are expected by code, 6758 first, while the companies that leave are expected in
        // watchlist order, 9432 first.
        const LevelMap levels{{"9432", {std::nullopt, 7000.0}},
                              {"6758", {3500.0, 3000.0}},
                              {"7203", {3000.0, std::nullopt}}};
        const HoldingMap held{{"9432", {100, 250000}}, {"7203", {100, 250000}}};
        // 7203 stays on the list but loses its alert, because the file gives no level for it and
        // replacing leaves nothing the file lacks. Its holding is reported as changed, and that of
        // 9432 as gone.
        QTest::newRow("replacing: alerts and holdings go")
            << QStringList{"7203", "9432", "6758"} << levels << held
            << QByteArray("code,shares,cost\n7203,300,2800\n") << ImportMode::Replace
            << QStringList{"7203"}
            << QStringList{"1社を読み込みます",
                           "",
                           "ウォッチリストから外れる2社（9432、6758）",
                           "価格アラートも消えます: 6758（上限 3,500円・下限 3,000円）、"
                           "7203（上限 3,000円）、9432（下限 7,000円）",
                           "保有も消えます: 9432（100株 2,500円）",
                           "1社の保有をファイルの値に置き換えます:",
                           "7203: 100株 2,500円 → 300株 2,800円"};
        // With the same state and the same file, adding removes nothing. The alert on 7203 stays
        // though the file has no level, so the changed holding is all there is to confirm.
        QTest::newRow("adding: alerts and holdings stay")
            << QStringList{"7203", "9432", "6758"} << levels << held
            << QByteArray("code,shares,cost\n7203,300,2800\n") << ImportMode::Add
            << QStringList{"7203", "9432", "6758"}
            << QStringList{"1社を読み込みます", "", "1社の保有をファイルの値に置き換えます:",
                           "7203: 100株 2,500円 → 300株 2,800円"};
        // The upper level moves from 3,000 to 3,100, but an alert that changes isn't one that
        // disappears, and the holding is equal. With nothing to warn of, the empty separating line
        // is left out too.
        QTest::newRow("replacing with the same: nothing goes")
            << QStringList{"7203"} << LevelMap{{"7203", {3000.0, std::nullopt}}}
            << HoldingMap{{"7203", {100, 250000}}}
            << QByteArray("code,shares,cost,upper\n7203,100,2500,3100\n") << ImportMode::Replace
            << QStringList{"7203"} << QStringList{"1社を読み込みます"};
    }
    void outcome()
    {
        QFETCH(QStringList, listed);
        QFETCH(LevelMap, levels);
        QFETCH(HoldingMap, held);
        QFETCH(QByteArray, bytes);
        QFETCH(ImportMode, mode);
        const ImportPlan plan = planOf(bytes, &*m_master);
        // importOutcome works out the resulting watchlist from the plan, the mode and the present
        // list. The old levels and holdings are needed only by outcomeText, to say what would be
        // lost or replaced.
        const ImportOutcome outcome = importOutcome(plan, mode, listed);
        QTEST(outcome.codes, "codes");
        QTEST(outcomeText(plan, outcome, levels, held).split(u'\n'), "lines");
    }

    // The system's converter, byte for byte: Windows' own characters (the
    // NEC and IBM rows), the pairs whose trail byte is a backslash or a
    // delimiter in ASCII, half-width katakana; and what is not Shift_JIS.
    void shiftJisDecoder_data()
    {
        // Where decodes is false the text column isn't compared, so it is left empty.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("Windows' own: 髙島屋①")
            << QByteArray("\xFB\xFC\x93\x87\x89\xAE\x87\x40") << QStringLiteral("髙島屋①") << true;
        // The two 0x5C bytes are the second halves of pairs, after 0x95 and 0x83, and must not
        // come out as backslashes. The comma between them stands alone and has to remain a comma.
        QTest::newRow("trail bytes 0x5C and 0x2C are not ASCII there")
            << QByteArray("\x95\x5C,\x83\x5C\x83\x74\x83\x67") << QStringLiteral("表,ソフト")
            << true;
        // Each byte is one character. The voicing marks stay characters of their own, so six bytes
        // give six characters and nothing is composed or widened.
        QTest::newRow("half-width katakana")
            << QByteArray("\xBC\xDE\xAC\xDD\xCE\xDF") << QStringLiteral("ｼﾞｬﾝﾎﾟ") << true;
        QTest::newRow("ASCII and a CR LF")
            << QByteArray("7203,100\r\n") << QStringLiteral("7203,100\r\n") << true;
        QTest::newRow("a lead byte cut off at the end")
            << QByteArray("7203,\x83") << QString() << false;
        // The line end must not be swallowed as the second half of a pair, nor the lead byte
        // dropped or replaced: the decoder gives no text at all.
        QTest::newRow("a lead byte before a line end")
            << QByteArray("\x83\n") << QString() << false;
        // In this row and the next the good letter before the bad byte doesn't save the text. One
        // byte that is no character makes the whole result empty.
        QTest::newRow("0x80 alone") << QByteArray("a\x80") << QString() << false;
        QTest::newRow("0xA0 alone") << QByteArray("a\xA0") << QString() << false;
        QTest::newRow("0xFD to 0xFF") << QByteArray("\xFF\xFE\xFD") << QString() << false;
        QTest::newRow("a pair nothing maps") << QByteArray("\x85\x40") << QString() << false;
    }
    void shiftJisDecoder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        const tickora::watchlist::ShiftJisDecoder decode = tickora::platform::shiftJisDecoder();
        // The decoder is a callable that may be empty, as the nullptr in importWithoutShiftJis
        // shows, so it is checked before the call.
        QVERIFY(decode);
        const std::optional<QString> text = decode(bytes);
        // Whether there is a result is compared first; the text is dereferenced below only for
        // rows that expect one, and by then it is known to exist.
        QCOMPARE(text.has_value(), decodes);
        if (decodes)
            QTEST(*text, "text");
    }

    // Without a Shift_JIS converter a file that is not UTF-8 is refused as
    // one that cannot be read here.
    void importWithoutShiftJis()
    {
        // The second part is spelled in bytes: 83 67, 83 88 and 83 5E are the three katakana of a
        // name. As UTF-8 they are invalid, since 0x83 can't begin a character, so the import has
        // to turn to Shift_JIS.
        const QByteArray bytes = shiftJis(kHeader) + "7203,\x83\x67\x83\x88\x83\x5E,,,,\r\n";
        QCOMPARE(
            planSummary(planImport(bytes, &*m_master, nullptr)),
            QStringLiteral("Shift_JIS のファイルを読めません。UTF-8 で保存し直してください。"));
        // The same bytes import normally with the converter, which shows that its absence alone
        // caused the refusal above.
        QCOMPARE(planOf(bytes, &*m_master).entries, Entries{entry("7203")});
    }

    // Without a master no code is flagged.
    void importWithoutMaster()
    {
        // The same unlisted code 0001 brings a note in the row \"codes the master lacks\". With a
        // null master there is nothing to compare with, so both codes are taken and the summary is
        // one line.
        const ImportPlan plan = planOf((kHeader + "0001\n7203\n").toUtf8(), nullptr);
        QCOMPARE(plan.entries, (Entries{entry("0001"), entry("7203")}));
        QCOMPARE(planSummary(plan), QStringLiteral("2社を読み込みます"));
    }
};

// This main creates no application object, so the tests here can't use anything that needs one,
// such as an event loop. The moc output is included below because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_APPLESS_MAIN(TestPortfolioCsv)
#include "tst_portfolio_csv.moc"
