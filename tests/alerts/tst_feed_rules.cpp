#include "alerts/feed_rules.h"
#include "alerts/id_set_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tickora::alerts;
using namespace tickora::market;

namespace {

QList<IrItem> irItems(const QStringList& ids)
{
    QList<IrItem> items;
    for (const QString& id : ids) {
        IrItem item;
        item.id = id;
        item.title = QStringLiteral("title ") + id;
        items.append(item);
    }
    return items;
}

QList<NewsItem> notices(const QStringList& ids)
{
    QList<NewsItem> items;
    for (const QString& id : ids) {
        NewsItem item;
        item.id = id;
        item.title = QStringLiteral("title ") + id;
        items.append(item);
    }
    return items;
}

template <typename Item> QStringList idsOf(const QList<Item>& items)
{
    QStringList ids;
    for (const Item& item : items)
        ids.append(item.id);
    return ids;
}

const QString kUntouched = QStringLiteral("untouched");

} // namespace

class TestFeedRules : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_run));
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        m_store = std::make_unique<IdSetStore>(*m_settings);
        m_store->load();
    }

    void cleanup()
    {
        m_store.reset();
        m_settings.reset();
    }

    void irBaselineMarksSeenAndRead()
    {
        const IrApplyResult result = applyIrItems(irItems({"a", "b", "c"}), *m_store);
        QVERIFY(result.announce.isEmpty());
        QVERIFY(result.baselineTaken);
        QVERIFY(m_store->irBaselineInitialized);
        QCOMPARE(m_store->seenIrIds.ids(), QStringList({"a", "b", "c"}));
        QCOMPARE(m_store->readIrIds.ids(), QStringList({"a", "b", "c"}));
        QCOMPARE(stored(kKeyIrSeen), QStringLiteral(R"(["a", "b", "c"])"));
        QCOMPARE(stored(kKeyIrRead), QStringLiteral(R"(["a", "b", "c"])"));
        QCOMPARE(stored(kKeyIrBaseline), QStringLiteral("true"));
        QCOMPARE(unreadIrCount(irItems({"a", "b", "c"}), m_store->readIrIds), 0);
        // The news side is untouched.
        QVERIFY(!m_store->newsBaselineInitialized);
        QVERIFY(!QSettings(m_path, QSettings::IniFormat).contains(kKeyNewsBaseline));
    }

    void irBaselineOfEmptyListStillSetsFlag()
    {
        QVERIFY(applyIrItems({}, *m_store).baselineTaken);
        QCOMPARE(stored(kKeyIrBaseline), QStringLiteral("true"));
        QCOMPARE(stored(kKeyIrSeen), QStringLiteral("[]"));

        const IrApplyResult later = applyIrItems(irItems({"x", "y"}), *m_store);
        QVERIFY(!later.baselineTaken);
        QCOMPARE(idsOf(later.announce), QStringList({"x", "y"}));
        QCOMPARE(unreadIrCount(irItems({"x", "y"}), m_store->readIrIds), 2);
    }

    void irLaterFetchAnnouncesUnseenOnly()
    {
        applyIrItems(irItems({"a", "b"}), *m_store);
        m_settings->setValue(kKeyIrRead, kUntouched);

        const IrApplyResult result = applyIrItems(irItems({"a", "x", "b"}), *m_store);
        QVERIFY(!result.baselineTaken);
        QVERIFY(result.seenChanged);
        QCOMPARE(idsOf(result.announce), QStringList({"x"}));
        QCOMPARE(result.announce.first().title, QStringLiteral("title x"));
        QCOMPARE(stored(kKeyIrSeen), QStringLiteral(R"(["a", "b", "x"])"));
        // Announced items stay unread until the IR centre opens.
        QCOMPARE(stored(kKeyIrRead), kUntouched);
        QCOMPARE(unreadIrCount(irItems({"a", "x", "b"}), m_store->readIrIds), 1);
    }

    void irLaterFetchWithoutNewItemsWritesNothing()
    {
        applyIrItems(irItems({"a", "b"}), *m_store);
        m_settings->setValue(kKeyIrSeen, kUntouched);

        const IrApplyResult result = applyIrItems(irItems({"b", "a"}), *m_store);
        QVERIFY(result.announce.isEmpty());
        QVERIFY(!result.seenChanged);
        QCOMPARE(stored(kKeyIrSeen), kUntouched);
    }

    void irItemsSharingAnUnseenIdAreBothAnnounced()
    {
        applyIrItems(irItems({"a"}), *m_store);
        const IrApplyResult result = applyIrItems(irItems({"n", "a", "n"}), *m_store);
        QCOMPARE(idsOf(result.announce), QStringList({"n", "n"}));
        QCOMPARE(m_store->seenIrIds.ids(), QStringList({"a", "n"}));
        QCOMPARE(stored(kKeyIrSeen), QStringLiteral(R"(["a", "n"])"));
    }

    void newsBaselineMarksSeenOnly()
    {
        const QList<NewsItem> list = notices({"n1", "n2", "n3", "n4"});
        const NewsApplyResult result = applyNewsItems(list, *m_store);
        QVERIFY(result.announce.isEmpty());
        QVERIFY(result.baselineTaken);
        QVERIFY(m_store->newsBaselineInitialized);
        QCOMPARE(m_store->seenNewsIds.size(), 4);
        QVERIFY(m_store->readNewsIds.isEmpty());
        QCOMPARE(stored(kKeyNewsSeen), QStringLiteral(R"(["n1", "n2", "n3", "n4"])"));
        QCOMPARE(stored(kKeyNewsBaseline), QStringLiteral("true"));
        QVERIFY(!QSettings(m_path, QSettings::IniFormat).contains(kKeyNewsRead));
        // On a first run every listed notice counts as unread.
        QCOMPARE(unreadNewsCount(list, m_store->readNewsIds), 4);
    }

    void newsAnnouncedLastListedFirst()
    {
        applyNewsItems(notices({"old"}), *m_store);
        const NewsApplyResult result = applyNewsItems(notices({"x", "y", "old"}), *m_store);
        QVERIFY(!result.baselineTaken);
        QCOMPARE(idsOf(result.announce), QStringList({"y", "x"}));
        QCOMPARE(stored(kKeyNewsSeen), QStringLiteral(R"(["old", "y", "x"])"));

        m_settings->setValue(kKeyNewsSeen, kUntouched);
        QVERIFY(applyNewsItems(notices({"x", "y", "old"}), *m_store).announce.isEmpty());
        QCOMPARE(stored(kKeyNewsSeen), kUntouched);
    }

    void countsItemsNotIds()
    {
        QCOMPARE(unreadIrCount(irItems({"a", "a", "b", "", "c"}), IdSet({"b", "gone"})), 3);
        QCOMPARE(unreadNewsCount(notices({"a", "a", "b", ""}), IdSet({"b"})), 2);
        QCOMPARE(unreadNewsCount({}, IdSet({"b"})), 0);
    }

    void writesBadgeTexts_data()
    {
        QTest::addColumn<int>("ir");
        QTest::addColumn<int>("news");
        QTest::addColumn<QString>("bell");
        QTest::addColumn<QString>("bellTip");
        QTest::addColumn<QString>("newsButton");
        QTest::addColumn<QString>("trayTip");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QString>("bellName");

        QTest::newRow("nothing unread") << 0 << 0 << "🔔"
                                        << "重要IR / ORIVEX NEWS"
                                        << "ORIVEX NEWS"
                                        << "ORVI Tickora for Windows" << 0 << "通知を開く";
        QTest::newRow("IR only") << 2 << 0 << "🔔2"
                                 << "重要IR 未読 2件｜NEWS 未読 0件"
                                 << "ORIVEX NEWS"
                                 << "ORVI Tickora for Windows｜重要IR 2件 / NEWS 0件" << 2
                                 << "通知を開く（重要IR 未読 2件）";
        QTest::newRow("news only") << 0 << 3 << "🔔3"
                                   << "重要IR 未読 0件｜NEWS 未読 3件"
                                   << "ORIVEX NEWS (3)"
                                   << "ORVI Tickora for Windows｜重要IR 0件 / NEWS 3件" << 0
                                   << "通知を開く（NEWS 未読 3件）";
        QTest::newRow("both") << 1 << 1 << "🔔2"
                              << "重要IR 未読 1件｜NEWS 未読 1件"
                              << "ORIVEX NEWS (1)"
                              << "ORVI Tickora for Windows｜重要IR 1件 / NEWS 1件" << 1
                              << "通知を開く（重要IR 未読 1件、NEWS 未読 1件）";
        QTest::newRow("no grouping")
            << 1234 << 5678 << "🔔6912"
            << "重要IR 未読 1234件｜NEWS 未読 5678件"
            << "ORIVEX NEWS (5678)"
            << "ORVI Tickora for Windows｜重要IR 1234件 / NEWS 5678件" << 1234
            << "通知を開く（重要IR 未読 1234件、NEWS 未読 5678件）";
    }

    void writesBadgeTexts()
    {
        QFETCH(int, ir);
        QFETCH(int, news);
        const BadgeTexts texts = badgeTexts(ir, news);
        QTEST(texts.bellText, "bell");
        QTEST(texts.bellTooltip, "bellTip");
        QTEST(texts.newsButtonText, "newsButton");
        QTEST(texts.trayTooltip, "trayTip");
        QTEST(texts.edgeTabCount, "edge");
        QTEST(texts.bellAccessibleName, "bellName");
    }

    void bellChoosesCentre_data()
    {
        QTest::addColumn<int>("ir");
        QTest::addColumn<int>("news");
        QTest::addColumn<bool>("news_centre");

        QTest::newRow("nothing unread") << 0 << 0 << false;
        QTest::newRow("news only") << 0 << 4 << true;
        QTest::newRow("IR only") << 1 << 0 << false;
        QTest::newRow("IR wins over news") << 1 << 9 << false;
    }

    void bellChoosesCentre()
    {
        QFETCH(int, ir);
        QFETCH(int, news);
        QFETCH(bool, news_centre);
        QCOMPARE(bellChoice(ir, news) == Centre::News, news_centre);
    }

    void markingReadWritesEvenWhenNothingIsAdded()
    {
        markIrRead(irItems({"a", "b", "a"}), *m_store);
        QCOMPARE(stored(kKeyIrRead), QStringLiteral(R"(["a", "b"])"));
        QCOMPARE(unreadIrCount(irItems({"a", "b"}), m_store->readIrIds), 0);

        m_settings->setValue(kKeyIrRead, kUntouched);
        markIrRead({}, *m_store);
        QCOMPARE(stored(kKeyIrRead), QStringLiteral(R"(["a", "b"])"));

        m_settings->setValue(kKeyNewsRead, kUntouched);
        markNewsRead({}, *m_store);
        QCOMPARE(stored(kKeyNewsRead), QStringLiteral("[]"));
        markNewsRead(notices({"n"}), *m_store);
        QCOMPARE(stored(kKeyNewsRead), QStringLiteral(R"(["n"])"));
    }

    void stateSurvivesRestart()
    {
        applyIrItems(irItems({"a", "b"}), *m_store);
        applyIrItems(irItems({"a", "b", "c"}), *m_store);
        applyNewsItems(notices({"n1", "n2"}), *m_store);
        markNewsRead(notices({"n1"}), *m_store);

        QSettings settings(m_path, QSettings::IniFormat);
        IdSetStore later(settings);
        later.load();
        QVERIFY(later.irBaselineInitialized);
        QVERIFY(later.newsBaselineInitialized);
        QCOMPARE(later.seenIrIds.ids(), QStringList({"a", "b", "c"}));
        QCOMPARE(later.readIrIds.ids(), QStringList({"a", "b"}));
        QCOMPARE(later.seenNewsIds.ids(), QStringList({"n1", "n2"}));
        QCOMPARE(later.readNewsIds.ids(), QStringList({"n1"}));

        // Nothing seen is announced again; what arrived meanwhile is.
        QCOMPARE(idsOf(applyIrItems(irItems({"d", "c", "a"}), later).announce), QStringList({"d"}));
        QCOMPARE(idsOf(applyNewsItems(notices({"n3", "n2", "n1"}), later).announce),
                 QStringList({"n3"}));
        QCOMPARE(unreadIrCount(irItems({"d", "c", "a"}), later.readIrIds), 2);
        QCOMPARE(unreadNewsCount(notices({"n3", "n2", "n1"}), later.readNewsIds), 2);
    }

private:
    // The stored text as a later run reads it.
    QString stored(const QString& key) const
    {
        return QSettings(m_path, QSettings::IniFormat).value(key).toString();
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_run = 0;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<IdSetStore> m_store;
};

QTEST_GUILESS_MAIN(TestFeedRules)
#include "tst_feed_rules.moc"
