/*
 * Checks the seen and read ID sets kept in QSettings by writing them through one settings object
 * and reading them back through another over the same INI file. init() gives each run a file of
 * its own, so no test depends on what another one stored. The loading tests plant raw text and
 * look at the resulting set, the writing tests save a set and look at the raw text, and the later
 * tests join both halves through load(). Writers mostly sit in an inner block, because leaving it
 * destroys the QSettings and flushes it before the reader opens the file.
 */
#include "alerts/id_set_store.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using tickora::alerts::IdSet;
using tickora::alerts::IdSetStore;
namespace keys = tickora::alerts;

namespace {

// The stored value as a later run sees it: through a fresh QSettings over
// the same file.
QVariant storedValue(const QString& path, const QString& key)
{
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(key);
}

// Inserts in rising order, so numberedIds(3) gives id0, id1, id2 and the highest number is the
// newest. The cap test relies on that order to tell which end was dropped.
IdSet numberedIds(int count, const QString& prefix = QStringLiteral("id"))
{
    IdSet ids;
    for (int i = 0; i < count; ++i)
        ids.insert(prefix + QString::number(i));
    return ids;
}

} // namespace

class TestIdSetStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, on the same object,
    // so m_run keeps rising and even two rows of one test never share a file.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_run));
    }

    void loadsSetFromStoredText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        // An invalid QVariant stands for a missing key: loadsSetFromStoredText() checks isValid()
        // and then skips the write altogether.
        QTest::newRow("never written") << QVariant() << none;
        QTest::newRow("empty text") << QVariant(QString()) << none;
        QTest::newRow("empty array") << QVariant(QStringLiteral("[]")) << none;
        QTest::newRow("object") << QVariant(QStringLiteral(R"({"a": 1})")) << none;
        QTest::newRow("number") << QVariant(QStringLiteral("42")) << none;
        QTest::newRow("string") << QVariant(QStringLiteral(R"("a")")) << none;
        QTest::newRow("null") << QVariant(QStringLiteral("null")) << none;
        QTest::newRow("not JSON") << QVariant(QStringLiteral("a, b")) << none;
        // Damaged text yields no IDs at all, not the readable part: "a" and "b" are both complete
        // here, yet the expected set is empty.
        QTest::newRow("truncated") << QVariant(QStringLiteral(R"(["a", "b")")) << none;
        QTest::newRow("trailing comma") << QVariant(QStringLiteral(R"(["a",])")) << none;
        QTest::newRow("repeats and empty collapse")
            << QVariant(QStringLiteral(R"(["a", "", "a"])")) << QStringList{"a"};
        QTest::newRow("whole number") << QVariant(QStringLiteral("[42]")) << QStringList{"42"};
        // The second number is 2^64 - 1, too large for a signed 64-bit integer and not exact as a
        // double, which would round it to ...616. The digits must therefore survive unchanged.
        QTest::newRow("negative and huge whole numbers")
            << QVariant(QStringLiteral("[-7, 18446744073709551615]"))
            << QStringList{"-7", "18446744073709551615"};
        // Only strings and whole numbers become IDs, so 1.5 is skipped although [42] loads. A
        // member of the wrong kind costs just itself, and "y" after it is still read.
        QTest::newRow("other member kinds skipped")
            << QVariant(QStringLiteral(R"([1.5, true, false, null, {}, [], ["x"], "y"])"))
            << QStringList{"y"};
        QTest::newRow("stored order kept")
            << QVariant(QStringLiteral(R"(["c", "a", "b", "a"])")) << QStringList{"c", "a", "b"};
        // The four members differ in case, a leading space and character width. Any trimming, case
        // folding or Unicode normalization on load would merge some of them.
        QTest::newRow("exact comparison") << QVariant(QStringLiteral(R"(["A", "a", " a", "ａ"])"))
                                          << QStringList{"A", "a", " a", "ａ"};
        QTest::newRow("escapes") << QVariant(QStringLiteral(
                                        "[\"q\\\"b\\\\\", \"\\u3042\\ud83d\\ude00\\n\"]"))
                                 << QStringList{"q\"b\\", QStringLiteral("あ😀\n")};
    }

    void loadsSetFromStoredText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        {
            QSettings writer(m_path, QSettings::IniFormat);
            if (stored.isValid())
                writer.setValue(keys::kKeyIrSeen, stored);
        }
        QSettings settings(m_path, QSettings::IniFormat);
        const IdSetStore store(settings);
        QCOMPARE(store.loadIdSet(keys::kKeyIrSeen).ids(), expected);
    }

    void loadsEveryStoredIdOfALargeSet()
    {
        // Earlier versions may have stored far more than the cap; all of it
        // is loaded, in stored order.
        const IdSet many = numberedIds(100000);
        {
            QSettings writer(m_path, QSettings::IniFormat);
            // Passing 100000 as the limit lets the text hold the whole set. Going through
            // saveNewsIdSet() would cut it to 500 and leave nothing large to load.
            writer.setValue(keys::kKeyNewsRead, IdSetStore::idSetText(many, 100000));
        }
        QSettings settings(m_path, QSettings::IniFormat);
        IdSetStore store(settings);
        store.load();
        QCOMPARE(store.readNewsIds.size(), 100000);
        QCOMPARE(store.readNewsIds.ids(), many.ids());
    }

    void writesExactStoredForm_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QStringList{} << QStringLiteral("[]");
        QTest::newRow("one") << QStringList{"a"} << QStringLiteral(R"(["a"])");
        QTest::newRow("comma and one space")
            << QStringList{"a", "b", "c"} << QStringLiteral(R"(["a", "b", "c"])");
        QTest::newRow("Japanese as itself") << QStringList{QStringLiteral("7203|トヨタ決算|2024年")}
                                            << QStringLiteral(R"(["7203|トヨタ決算|2024年"])");
        QTest::newRow("quote and backslash")
            << QStringList{"say \"hi\" \\ bye"} << QStringLiteral("[\"say \\\"hi\\\" \\\\ bye\"]");
        QTest::newRow("short escapes")
            << QStringList{"\b\f\n\r\t"} << QStringLiteral("[\"\\b\\f\\n\\r\\t\"]");
        QTest::newRow("other controls in lower-case hex")
            << QStringList{QString(QChar(0x01)) + QChar(0x1F) + QChar(0x0B) + QChar(0x1B)}
            << QStringLiteral("[\"\\u0001\\u001f\\u000b\\u001b\"]");
        // Escaping stops at 0x1F, apart from quote and backslash. DEL (0x7F) and the line
        // separator U+2028 lie above that and are stored raw.
        QTest::newRow("DEL, slash and non-ASCII as themselves")
            << QStringList{QString(QChar(0x7F)) + QStringLiteral("/\u00e9\u2028")}
            << QString(QStringLiteral("[\"") + QChar(0x7F) + QStringLiteral("/\u00e9\u2028\"]"));
        QTest::newRow("emoji as itself")
            << QStringList{QStringLiteral("🔴😀")} << QStringLiteral(R"(["🔴😀"])");
    }

    void writesExactStoredForm()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, expected);
        {
            QSettings settings(m_path, QSettings::IniFormat);
            IdSetStore store(settings);
            // The same IDs go through both save methods, under different keys, to show that IR and
            // news sets share one stored form.
            store.saveIdSet(keys::kKeyIrRead, IdSet(ids));
            store.saveNewsIdSet(keys::kKeyNewsSeen, IdSet(ids));
        }
        QCOMPARE(storedValue(m_path, keys::kKeyIrRead).toString(), expected);
        QCOMPARE(storedValue(m_path, keys::kKeyNewsSeen).toString(), expected);
    }

    void capsStoredFormToNewestIds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("notice");

        QTest::newRow("IR 501") << 501 << false;
        QTest::newRow("IR 500") << 500 << false;
        QTest::newRow("IR 1200") << 1200 << false;
        QTest::newRow("news 501") << 501 << true;
        QTest::newRow("news 500") << 500 << true;
        QTest::newRow("empty") << 0 << false;
    }

    void capsStoredFormToNewestIds()
    {
        QFETCH(int, count);
        QFETCH(bool, notice);
        QSettings settings(m_path, QSettings::IniFormat);
        IdSetStore store(settings);
        // A reference to the store's own set, not a copy, so the size check after saving would
        // notice if the save trimmed the live set.
        IdSet& ids = notice ? store.seenNewsIds : store.seenIrIds;
        ids = numberedIds(count);
        const QString key = notice ? keys::kKeyNewsSeen : keys::kKeyIrSeen;
        if (notice)
            store.saveNewsIdSet(key, ids);
        else
            store.saveIdSet(key, ids);

        // The set in memory keeps every ID; only the stored form is capped.
        QCOMPARE(ids.size(), count);

        QSettings later(m_path, QSettings::IniFormat);
        const IdSet loaded = IdSetStore(later).loadIdSet(key);
        const int kept = qMin(count, 500);
        QCOMPARE(loaded.size(), kept);
        // The oldest IDs are the ones dropped. With 1200, kept is 500 and mid(700) expects id700
        // to id1199; with 501 only id0 goes; with 0 both sides are empty.
        QCOMPARE(loaded.ids(), ids.ids().mid(count - kept));
    }

    void roundTripsAwkwardIds()
    {
        IdSet ids;
        QString controls;
        // Covers the 31 control characters from 0x01 to 0x1F in a single ID; NUL is left out.
        for (char16_t c = 1; c < 0x20; ++c)
            controls.append(QChar(c));
        ids.insert(controls);
        ids.insert(QStringLiteral("\"quoted\" \\back\\slash\\ \"\\"));
        ids.insert(QStringLiteral("トヨタ自動車｜決算短信"));
        ids.insert(QStringLiteral("😀🔴👨‍👩‍👧"));
        ids.insert(QStringLiteral(" leading and trailing "));
        ids.insert(QStringLiteral("[\"x\", \"y\"]"));
        ids.insert(QStringLiteral("|||"));
        // Seven IDs are already in, so i runs from 7 to 499 and fills the set to exactly 500, the
        // most that is stored without dropping any. The second placeholder cycles through the
        // controls 0x10 to 0x1F.
        for (int i = ids.size(); i < 500; ++i)
            ids.insert(QStringLiteral("%1|タイトル\t\"%2\"|\\").arg(i).arg(QChar(0x10 + i % 16)));
        QCOMPARE(ids.size(), 500);

        {
            QSettings settings(m_path, QSettings::IniFormat);
            IdSetStore store(settings);
            store.saveIdSet(keys::kKeyIrSeen, ids);
        }
        QSettings settings(m_path, QSettings::IniFormat);
        IdSetStore store(settings);
        store.load();
        QCOMPARE(store.seenIrIds.ids(), ids.ids());
    }

    // Reads the file with QFile because QSettings objects on one file in the same process share
    // their pending changes; a second QSettings could show the values before they were written.
    void writeReachesDiskAtOnce()
    {
        QSettings settings(m_path, QSettings::IniFormat);
        IdSetStore store(settings);
        store.saveIdSet(keys::kKeyIrSeen, IdSet({"a"}));
        store.saveBaselineFlag(keys::kKeyIrBaseline);

        // Still inside the writer's lifetime: the file already holds both.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("seen_ids="), text.constData());
        QVERIFY2(text.contains("baseline_initialized=true"), text.constData());
    }

    void loadsFlagsAndSets()
    {
        {
            QSettings settings(m_path, QSettings::IniFormat);
            IdSetStore store(settings);
            store.load();
            QVERIFY(!store.irBaselineInitialized);
            QVERIFY(!store.newsBaselineInitialized);
            QVERIFY(store.seenIrIds.isEmpty());
            QVERIFY(store.readIrIds.isEmpty());
            QVERIFY(store.seenNewsIds.isEmpty());
            QVERIFY(store.readNewsIds.isEmpty());

            // Just one of the two flags is saved, and the four sets get different members, so a
            // key wired to the wrong field shows up after the reload.
            store.saveBaselineFlag(keys::kKeyNewsBaseline);
            store.saveIdSet(keys::kKeyIrSeen, IdSet({"s1", "s2"}));
            store.saveIdSet(keys::kKeyIrRead, IdSet({"r1"}));
            store.saveNewsIdSet(keys::kKeyNewsSeen, IdSet({"n1"}));
            store.saveNewsIdSet(keys::kKeyNewsRead, IdSet({"m1", "m2", "m3"}));
        }
        QSettings settings(m_path, QSettings::IniFormat);
        IdSetStore store(settings);
        store.load();
        QVERIFY(!store.irBaselineInitialized);
        QVERIFY(store.newsBaselineInitialized);
        QCOMPARE(store.seenIrIds.ids(), QStringList({"s1", "s2"}));
        QCOMPARE(store.readIrIds.ids(), QStringList({"r1"}));
        QCOMPARE(store.seenNewsIds.ids(), QStringList({"n1"}));
        QCOMPARE(store.readNewsIds.ids(), QStringList({"m1", "m2", "m3"}));
    }

private:
    // One directory serves the whole run and is removed together with its files when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    int m_run = 0;
};

QTEST_GUILESS_MAIN(TestIdSetStore)
#include "tst_id_set_store.moc"
