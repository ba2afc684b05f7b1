#include "alerts/feed_rules.h"
#include "alerts/id_set_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tickora::alerts;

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

QList<NoticeItem> notices(const QStringList& ids)
{
    QList<NoticeItem> items;
    for (const QString& id : ids) {
        NoticeItem item;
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
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("settings-%1.ini").arg(++run_));
        settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
        store_ = std::make_unique<IdSetStore>(*settings_);
        store_->load();
    }

    void cleanup()
    {
        store_.reset();
        settings_.reset();
    }

    void irBaselineMarksSeenAndRead()
    {
        const IrApplyResult result = applyIrItems(irItems({"a", "b", "c"}), *store_);
        QVERIFY(result.announce.isEmpty());
        QVERIFY(result.baselineTaken);
        QVERIFY(store_->ir_baseline_initialized);
        QCOMPARE(store_->seen_ir_ids.ids(), QStringList({"a", "b", "c"}));
        QCOMPARE(store_->read_ir_ids.ids(), QStringList({"a", "b", "c"}));
        QCOMPARE(stored(KEY_IR_SEEN), QStringLiteral(R"(["a", "b", "c"])"));
        QCOMPARE(stored(KEY_IR_READ), QStringLiteral(R"(["a", "b", "c"])"));
        QCOMPARE(stored(KEY_IR_BASELINE), QStringLiteral("true"));
        QCOMPARE(unreadIrCount(irItems({"a", "b", "c"}), store_->read_ir_ids), 0);
        // The news side is untouched.
        QVERIFY(!store_->notice_baseline_initialized);
        QVERIFY(!QSettings(path_, QSettings::IniFormat).contains(KEY_NOTICE_BASELINE));
    }

    void irBaselineOfEmptyListStillSetsFlag()
    {
        QVERIFY(applyIrItems({}, *store_).baselineTaken);
        QCOMPARE(stored(KEY_IR_BASELINE), QStringLiteral("true"));
        QCOMPARE(stored(KEY_IR_SEEN), QStringLiteral("[]"));

        const IrApplyResult later = applyIrItems(irItems({"x", "y"}), *store_);
        QVERIFY(!later.baselineTaken);
        QCOMPARE(idsOf(later.announce), QStringList({"x", "y"}));
        QCOMPARE(unreadIrCount(irItems({"x", "y"}), store_->read_ir_ids), 2);
    }

    void irLaterFetchAnnouncesUnseenOnly()
    {
        applyIrItems(irItems({"a", "b"}), *store_);
        settings_->setValue(KEY_IR_READ, kUntouched);

        const IrApplyResult result = applyIrItems(irItems({"a", "x", "b"}), *store_);
        QVERIFY(!result.baselineTaken);
        QVERIFY(result.seenChanged);
        QCOMPARE(idsOf(result.announce), QStringList({"x"}));
        QCOMPARE(result.announce.first().title, QStringLiteral("title x"));
        QCOMPARE(stored(KEY_IR_SEEN), QStringLiteral(R"(["a", "b", "x"])"));
        // Announced items stay unread until the IR centre opens.
        QCOMPARE(stored(KEY_IR_READ), kUntouched);
        QCOMPARE(unreadIrCount(irItems({"a", "x", "b"}), store_->read_ir_ids), 1);
    }

    void irLaterFetchWithoutNewItemsWritesNothing()
    {
        applyIrItems(irItems({"a", "b"}), *store_);
        settings_->setValue(KEY_IR_SEEN, kUntouched);

        const IrApplyResult result = applyIrItems(irItems({"b", "a"}), *store_);
        QVERIFY(result.announce.isEmpty());
        QVERIFY(!result.seenChanged);
        QCOMPARE(stored(KEY_IR_SEEN), kUntouched);
    }

    void irItemsSharingAnUnseenIdAreBothAnnounced()
    {
        applyIrItems(irItems({"a"}), *store_);
        const IrApplyResult result = applyIrItems(irItems({"n", "a", "n"}), *store_);
        QCOMPARE(idsOf(result.announce), QStringList({"n", "n"}));
        QCOMPARE(store_->seen_ir_ids.ids(), QStringList({"a", "n"}));
        QCOMPARE(stored(KEY_IR_SEEN), QStringLiteral(R"(["a", "n"])"));
    }

    void newsBaselineMarksSeenOnly()
    {
        const QList<NoticeItem> list = notices({"n1", "n2", "n3", "n4"});
        const NoticeApplyResult result = applyNotices(list, *store_);
        QVERIFY(result.announce.isEmpty());
        QVERIFY(result.baselineTaken);
        QVERIFY(store_->notice_baseline_initialized);
        QCOMPARE(store_->seen_notice_ids.size(), 4);
        QVERIFY(store_->read_notice_ids.isEmpty());
        QCOMPARE(stored(KEY_NOTICE_SEEN), QStringLiteral(R"(["n1", "n2", "n3", "n4"])"));
        QCOMPARE(stored(KEY_NOTICE_BASELINE), QStringLiteral("true"));
        QVERIFY(!QSettings(path_, QSettings::IniFormat).contains(KEY_NOTICE_READ));
        // On a first run every listed notice counts as unread.
        QCOMPARE(unreadNoticeCount(list, store_->read_notice_ids), 4);
    }

    void newsAnnouncedLastListedFirst()
    {
        applyNotices(notices({"old"}), *store_);
        const NoticeApplyResult result = applyNotices(notices({"x", "y", "old"}), *store_);
        QVERIFY(!result.baselineTaken);
        QCOMPARE(idsOf(result.announce), QStringList({"y", "x"}));
        QCOMPARE(stored(KEY_NOTICE_SEEN), QStringLiteral(R"(["old", "y", "x"])"));

        settings_->setValue(KEY_NOTICE_SEEN, kUntouched);
        QVERIFY(applyNotices(notices({"x", "y", "old"}), *store_).announce.isEmpty());
        QCOMPARE(stored(KEY_NOTICE_SEEN), kUntouched);
    }

    void countsItemsNotIds()
    {
        QCOMPARE(unreadIrCount(irItems({"a", "a", "b", "", "c"}), IdSet({"b", "gone"})), 3);
        QCOMPARE(unreadNoticeCount(notices({"a", "a", "b", ""}), IdSet({"b"})), 2);
        QCOMPARE(unreadNoticeCount({}, IdSet({"b"})), 0);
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
        markIrRead(irItems({"a", "b", "a"}), *store_);
        QCOMPARE(stored(KEY_IR_READ), QStringLiteral(R"(["a", "b"])"));
        QCOMPARE(unreadIrCount(irItems({"a", "b"}), store_->read_ir_ids), 0);

        settings_->setValue(KEY_IR_READ, kUntouched);
        markIrRead({}, *store_);
        QCOMPARE(stored(KEY_IR_READ), QStringLiteral(R"(["a", "b"])"));

        settings_->setValue(KEY_NOTICE_READ, kUntouched);
        markNoticesRead({}, *store_);
        QCOMPARE(stored(KEY_NOTICE_READ), QStringLiteral("[]"));
        markNoticesRead(notices({"n"}), *store_);
        QCOMPARE(stored(KEY_NOTICE_READ), QStringLiteral(R"(["n"])"));
    }

    void stateSurvivesRestart()
    {
        applyIrItems(irItems({"a", "b"}), *store_);
        applyIrItems(irItems({"a", "b", "c"}), *store_);
        applyNotices(notices({"n1", "n2"}), *store_);
        markNoticesRead(notices({"n1"}), *store_);

        QSettings settings(path_, QSettings::IniFormat);
        IdSetStore later(settings);
        later.load();
        QVERIFY(later.ir_baseline_initialized);
        QVERIFY(later.notice_baseline_initialized);
        QCOMPARE(later.seen_ir_ids.ids(), QStringList({"a", "b", "c"}));
        QCOMPARE(later.read_ir_ids.ids(), QStringList({"a", "b"}));
        QCOMPARE(later.seen_notice_ids.ids(), QStringList({"n1", "n2"}));
        QCOMPARE(later.read_notice_ids.ids(), QStringList({"n1"}));

        // Nothing seen is announced again; what arrived meanwhile is.
        QCOMPARE(idsOf(applyIrItems(irItems({"d", "c", "a"}), later).announce), QStringList({"d"}));
        QCOMPARE(idsOf(applyNotices(notices({"n3", "n2", "n1"}), later).announce),
                 QStringList({"n3"}));
        QCOMPARE(unreadIrCount(irItems({"d", "c", "a"}), later.read_ir_ids), 2);
        QCOMPARE(unreadNoticeCount(notices({"n3", "n2", "n1"}), later.read_notice_ids), 2);
    }

private:
    // The stored text as a later run reads it.
    QString stored(const QString& key) const
    {
        return QSettings(path_, QSettings::IniFormat).value(key).toString();
    }

    QTemporaryDir dir_;
    QString path_;
    int run_ = 0;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<IdSetStore> store_;
};

QTEST_GUILESS_MAIN(TestFeedRules)
#include "tst_feed_rules.moc"
