// CSV: records as RFC 4180 spells them, with the lenient corners taken the
// way spreadsheets take them.
#include "watchlist/csv.h"

#include <QTest>

using namespace tickora::watchlist;

class TestPortfolioCsv : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("both breaks in one text")
            << "a\r\nb\nc" << Records{{"a"}, {"b"}, {"c"}} << Lines{1, 2, 3} << 0;
        QTest::newRow("empty fields")
            << ",a,,\n," << Records{{"", "a", "", ""}, {"", ""}} << Lines{1, 2} << 0;
        QTest::newRow("empty line") << "a\n\nb\n"
                                    << Records{{"a"}, {""}, {"b"}} << Lines{1, 2, 3} << 0;
        QTest::newRow("nothing") << "" << Records{} << Lines{} << 0;
        QTest::newRow("commas and doubled quotes inside quotes")
            << R"("a,b","say ""hi""","",c)" << Records{{"a,b", R"(say "hi")", "", "c"}} << Lines{1}
            << 0;
        // A record's line is where it begins; the breaks inside count.
        QTest::newRow("line breaks inside quotes")
            << "\"x\r\ny\",1\r\n\"p\nq\n\",2\nlast"
            << Records{{"x\r\ny", "1"}, {"p\nq\n", "2"}, {"last"}} << Lines{1, 3, 6} << 0;
        QTest::newRow("a lone CR is text")
            << "a\rb,c\r\r\nd\r" << Records{{"a\rb", "c\r"}, {"d\r"}} << Lines{1, 2} << 0;
        QTest::newRow("text after a closing quote")
            << "\"ab\"c,d" << Records{{"abc", "d"}} << Lines{1} << 0;
        QTest::newRow("a quote inside an unquoted field")
            << "ab\"c,d\"" << Records{{"ab\"c", "d\""}} << Lines{1} << 0;
        QTest::newRow("a space before a quote")
            << " \"a,b\"" << Records{{" \"a", "b\""}} << Lines{1} << 0;
        QTest::newRow("open quote") << "a\n\"b,c\nd\n" << Records{{"a"}} << Lines{1} << 2;
        QTest::newRow("open after a doubled quote")
            << "k\n\nv,\"a\"\"" << Records{{"k"}, {""}} << Lines{1, 2} << 3;
    }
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
        QTest::newRow("CR") << "a\rb"
                            << "\"a\rb\"";
    }
    void writer()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(csvField(field), written);
        // Each field alone and between others reads back as itself.
        const QString text = csvRecord({field}) + csvRecord({"x", field, "y"});
        const CsvRead read = readCsv(text);
        QCOMPARE(read.records.size(), 2);
        QCOMPARE(read.records[0].fields, QStringList{field});
        QCOMPARE(read.records[1].fields, (QStringList{"x", field, "y"}));
        QCOMPARE(read.records[1].line, 2 + int(field.count(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestPortfolioCsv)
#include "tst_portfolio_csv.moc"
