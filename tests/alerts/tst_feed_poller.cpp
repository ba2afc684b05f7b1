// Both feeds through FeedPoller alone: a real network manager against a
// loopback server the test controls, and the real settings store in a
// temporary directory. Every poll is waited for through its finished signal.
#include "alerts/feed_poller.h"
#include "core/app_constants.h"
#include "feed_replies.h"
#include "market/endpoints.h"
#include "market/service_client.h"
#include "routed_server.h"
#include "settings.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#ifdef Q_OS_WIN
#include <aclapi.h>
#include <windows.h>
#endif

using tickora::alerts::FeedPoller;
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::market::IrItem;
using tickora::market::NewsItem;
using tickora::test::envelope;
using tickora::test::irItem;
using tickora::test::notice;
using tickora::test::storedText;

namespace {

const QByteArray kIrPath = tickora::market::kImportantIrApi;
const QByteArray kNewsPath = tickora::market::kNewsApi;

// Long enough for a loaded machine; a poll that works ends in milliseconds.
constexpr int kWaitMs = 10000;

// An item with nothing but its ID, for tests that hand a list straight to the poller instead of
// serving it.
IrItem irOf(const QString& id)
{
    IrItem item;
    item.id = id;
    return item;
}

NewsItem newsOf(const QString& id)
{
    NewsItem item;
    item.id = id;
    return item;
}

// A poller on its own service client and on the program's settings, which
// the test has sent to its temporary directory.
struct Feeds {
    // The poller is built from the two members above it, so the order matters: they are
    // constructed before it and destroyed after it.
    tickora::market::ServiceClient client;
    // Opened by the same two names in each Feeds, so a second one reads what an earlier one
    // stored. The restart tests depend on that.
    QSettings settings{tickora::kSettingsOrganization, tickora::kSettingsApplication};
    FeedPoller poller{client, settings};
};

// One poll of a feed, waited for to its end (the IR fallback included).
bool pollAndWait(FeedPoller& poller, bool ir)
{
    // The spy is connected before the poll starts, so a finished signal sent from within the call
    // is counted too. That is why the list is checked before waiting: wait() only returns true for
    // a further signal, and would run to its limit if the only one had already come. False means
    // that no end came within kWaitMs; a poll that failed but ended still gives true.
    QSignalSpy finished(&poller, ir ? &FeedPoller::irPollFinished : &FeedPoller::newsPollFinished);
    if (ir)
        poller.pollIr();
    else
        poller.pollNews();
    return !finished.isEmpty() || finished.wait(kWaitMs);
}

bool pollIr(FeedPoller& poller)
{
    return pollAndWait(poller, true);
}

bool pollNews(FeedPoller& poller)
{
    return pollAndWait(poller, false);
}

#ifdef Q_OS_WIN
// The program's settings key, which everyone may read but nobody write
// while this lives, as an administrator's policy can leave it; every right
// is given back and the key deleted afterwards (the next write makes it
// anew, as it inherits). The key's owner may always change who may do what.
class ReadOnlySettingsKey {
public:
    // A constructor cannot report failure, so the result is kept and the test asks isSet() before
    // relying on the key.
    ReadOnlySettingsKey() { m_set = grant(KEY_READ); }
    ~ReadOnlySettingsKey()
    {
        // The rights have to come back first: with reading alone granted, the delete below would
        // be refused and the key would stay behind for later tests.
        grant(KEY_ALL_ACCESS);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path().c_str());
    }
    bool isSet() const { return m_set; }

private:
    static std::wstring path()
    {
        // QSettings keeps a user's native settings on Windows under Software, then the
        // organization, then the application, in HKEY_CURRENT_USER.
        return (QStringLiteral("Software\\") + tickora::kSettingsOrganization + u'\\' +
                tickora::kSettingsApplication)
            .toStdWString();
    }
    static bool grant(DWORD rights)
    {
        HKEY key = nullptr;
        // Creates the key if there is none yet. It asks for reading and for changing the access
        // list, not for writing values, so the same call still opens the key when the destructor
        // comes to undo the read-only state.
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path().c_str(), 0, nullptr, 0,
                              KEY_READ | WRITE_DAC, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        PACL acl = nullptr;
        // Builds the well-known SID of everyone, which has a single sub-authority; the seven zeros
        // fill the places that are not used.
        bool ok = ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                             &everyone);
        if (ok) {
            // One entry for everyone with exactly the rights passed in. As no old list is given to
            // SetEntriesInAclW, the new list holds this entry alone, so KEY_READ leaves no other
            // entry through which a write could be granted.
            EXPLICIT_ACCESSW access{};
            access.grfAccessPermissions = rights;
            access.grfAccessMode = SET_ACCESS;
            access.grfInheritance = NO_INHERITANCE;
            access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
            access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
            access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
            // The protected flag keeps the parent key's entries from being inherited. Without it
            // they would be added to the new list and could give the user the write access back.
            ok = ::SetEntriesInAclW(1, &access, nullptr, &acl) == ERROR_SUCCESS &&
                 ::SetSecurityInfo(key, SE_REGISTRY_KEY,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
        }
        // Both pointers start as null and are set only by the step that allocates them, so a
        // failure halfway frees just what exists. Each goes back through the function that matches
        // its allocation: LocalFree for the list, FreeSid for the SID.
        if (acl)
            ::LocalFree(acl);
        if (everyone)
            ::FreeSid(everyone);
        ::RegCloseKey(key);
        return ok;
    }

    bool m_set = false;
};
#endif

// The two numbers of the i-th unreadCountsChanged, IR first and news second. The signal must have
// come at least i + 1 times, as at() does not accept an index past the end.
QList<int> countsAt(const QSignalSpy& spy, qsizetype i)
{
    return {spy.at(i).at(0).toInt(), spy.at(i).at(1).toInt()};
}

// Keeps the order in which the signals came, so a comparison checks the order of the announcements
// as well as their IDs.
QStringList announcedIds(const QSignalSpy& spy, bool ir)
{
    QStringList ids;
    for (const QList<QVariant>& arguments : spy)
        ids << (ir ? arguments.at(0).value<IrItem>().id : arguments.at(0).value<NewsItem>().id);
    return ids;
}

} // namespace

// All tests share one temporary directory and one server, while each builds its own poller. Qt
// Test calls init() before each test function and again before each data row, so stored sets,
// routes and request counts do not carry over from one to the next.
class TestFeedPoller : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    tickora::test::RoutedServer m_server;

    // Held by pointer so that a test can end one poller with a block and then build another on the
    // same settings, as a restart would.
    std::unique_ptr<Feeds> makeFeeds() { return std::make_unique<Feeds>(); }

    // Holds every request to `path` for the test to answer.
    void hold(const QByteArray& path, QList<HttpResponder>& held)
    {
        // The route keeps a reference to `held`, so the list must live as long as requests can
        // arrive. A request stays open until the test responds through its entry, which lets the
        // test act while a reply is still due.
        m_server.route(path, [&held](const HttpRequest&, HttpResponder& r) { held << r; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A QSettings fixes its location when it is constructed, so this has to come before the
        // first Feeds.
        tickora::test::useSettingsIn(m_dir.filePath("settings"));
        QVERIFY(m_server.listen());
    }

    void init()
    {
        tickora::test::clearStoredSettings();
        m_server.reset();
        // Set after the reset, as the default for tests that do not route news themselves: an IR
        // poll that falls back then finds a well-formed empty list.
        m_server.serve(kNewsPath, 200, envelope(""));
    }

    // The first list ever polled is taken as the baseline: a, b and c become seen and read and
    // none is announced. Only what a later poll adds, here d, is announced and counts as unread.
    void irBaselineThenANewItem()
    {
        m_server.serve(kIrPath, 200, envelope(irItem("a") + "," + irItem("b") + "," + irItem("c")));
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QSignalSpy announced(&poller, &FeedPoller::irAnnounced);
        QSignalSpy counts(&poller, &FeedPoller::unreadCountsChanged);
        QVERIFY(pollIr(poller));
        QCOMPARE(poller.irItems().size(), 3);
        QCOMPARE(announced.size(), 0);
        QVERIFY(poller.store().irBaselineInitialized);
        QCOMPARE(storedText("ir/seen_ids"), QStringLiteral("[\"a\", \"b\", \"c\"]"));
        QCOMPARE(storedText("ir/read_ids"), QStringLiteral("[\"a\", \"b\", \"c\"]"));
        QCOMPARE(storedText("ir/baseline_initialized"), QStringLiteral("true"));
        // The baseline poll reports its counts too, so the second poll's report is at index 1 and
        // the third's at index 2.
        QCOMPARE(counts.size(), 1);
        QCOMPARE(countsAt(counts, 0), QList<int>({0, 0}));

        // d is listed first and c has dropped out. The stored sets below still hold c, and d is
        // appended at their end: they record what was met over time, not the feed's current list.
        m_server.serve(kIrPath, 200,
                       envelope(irItem("d", "決算") + "," + irItem("a") + "," + irItem("b")));
        QVERIFY(pollIr(poller));
        QCOMPARE(announced.size(), 1);
        const IrItem item = announced.at(0).at(0).value<IrItem>();
        QCOMPARE(item.id, QStringLiteral("d"));
        QCOMPARE(item.title, QStringLiteral("決算"));
        QCOMPARE(item.code, QStringLiteral("7203"));
        QCOMPARE(item.body, QStringLiteral("B"));
        // Stored before it was announced, and never read by announcing.
        QCOMPARE(storedText("ir/seen_ids"), QStringLiteral("[\"a\", \"b\", \"c\", \"d\"]"));
        QCOMPARE(storedText("ir/read_ids"), QStringLiteral("[\"a\", \"b\", \"c\"]"));
        QCOMPARE(poller.unreadIrCount(), 1);
        QCOMPARE(countsAt(counts, 1), QList<int>({1, 0}));

        // Nothing new: nothing announced, the counts are still reported.
        QVERIFY(pollIr(poller));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(counts.size(), 3);
        QCOMPARE(countsAt(counts, 2), QList<int>({1, 0}));
    }

    void aFailedPrimaryFallsBackOnceToTheNewsEndpoint_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row is a reply that must not be taken for an IR list, whether through its status,
        // its envelope or its syntax.
        QTest::newRow("HTTP 500") << 500 << QByteArray("{}");
        QTest::newRow("ok false") << 200 << QByteArray("{\"ok\": false, \"items\": []}");
        QTest::newRow("items an object") << 200 << QByteArray("{\"items\": {}}");
        QTest::newRow("top-level array") << 200 << QByteArray("[]");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        // Behind the three bytes of the mark stands a well-formed empty list, so it is the mark
        // alone that makes the reply fail.
        QTest::newRow("byte-order mark") << 200 << QByteArray("\xEF\xBB\xBF{\"items\": []}");
    }
    void aFailedPrimaryFallsBackOnceToTheNewsEndpoint()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server.serve(kIrPath, status, body);
        // Only the exact type "important_ir" counts from the news endpoint.
        m_server.serve(kNewsPath, 200,
                       envelope(irItem("x") + ", {\"id\": \"y\", \"type\": \"important_ir\", "
                                              "\"title\": \"Y\"}, "
                                              "{\"id\": \"z\", \"type\": \"Important_IR\", "
                                              "\"title\": \"Z\"}, "
                                              "{\"id\": \"n\", \"type\": \"update\"}, 5"));
        auto feeds = makeFeeds();
        QSignalSpy finished(&feeds->poller, &FeedPoller::irPollFinished);
        QVERIFY(pollIr(feeds->poller));
        QCOMPARE(finished.size(), 1); // one end for the poll and its fallback
        QVERIFY(!feeds->poller.isIrPolling());
        QCOMPARE(m_server.requestCount(kIrPath), 1);
        QCOMPARE(m_server.requestCount(kNewsPath), 1);
        // Of the five entries only y remains: z differs from the wanted type in case alone, n has
        // another type, and the 5 is not an object.
        QCOMPARE(feeds->poller.irItems().size(), 1);
        QCOMPARE(feeds->poller.irItems()[0].id, QStringLiteral("y"));
        // The fallback's list is an IR list: it took the IR baseline only.
        QVERIFY(feeds->poller.store().irBaselineInitialized);
        QVERIFY(!feeds->poller.store().newsBaselineInitialized);
    }

    void bothFailingChangesNothing()
    {
        m_server.serve(kIrPath, 200, envelope(irItem("a")));
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QVERIFY(pollIr(poller));
        m_server.serve(kIrPath, 500, "{}");
        m_server.serve(kNewsPath, 500, "{}");
        // Connected after the successful poll, so the zeros below speak of the failed one only. A
        // poll whose fallback fails as well still ends, but it reports no counts and keeps the
        // list with a.
        QSignalSpy announced(&poller, &FeedPoller::irAnnounced);
        QSignalSpy counts(&poller, &FeedPoller::unreadCountsChanged);
        QVERIFY(pollIr(poller));
        QCOMPARE(m_server.requestCount(kIrPath), 2);
        QCOMPARE(m_server.requestCount(kNewsPath), 1);
        QCOMPARE(poller.irItems().size(), 1);
        QCOMPARE(announced.size(), 0);
        QCOMPARE(counts.size(), 0);
        QVERIFY(pollIr(poller)); // the next tick starts afresh with the primary
        QCOMPARE(m_server.requestCount(kIrPath), 3);
        QCOMPARE(m_server.requestCount(kNewsPath), 2);
    }

    void ticksWhileAPollIsOutAreDropped_data()
    {
        QTest::addColumn<bool>("ir");
        QTest::newRow("IR") << true;
        QTest::newRow("news") << false;
    }
    void ticksWhileAPollIsOutAreDropped()
    {
        QFETCH(bool, ir);
        const QByteArray path = ir ? kIrPath : kNewsPath;
        QList<HttpResponder> held;
        hold(path, held);
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        const auto poll = [&] { ir ? poller.pollIr() : poller.pollNews(); };
        const auto polling = [&] { return ir ? poller.isIrPolling() : poller.isNewsPolling(); };
        QSignalSpy finished(&poller,
                            ir ? &FeedPoller::irPollFinished : &FeedPoller::newsPollFinished);

        poll();
        QVERIFY(polling());
        // The two further polls wait until the server holds the first request, so they fall within
        // an open poll and not before it was sent.
        QTRY_COMPARE(held.size(), 1);
        poll();
        poll();
        QVERIFY(polling());
        held[0].respond(200, envelope(""));
        // The reply can only be received while wait() runs the event loop, so the signal cannot
        // have come earlier and been missed.
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(!polling());
        QCOMPARE(finished.size(), 1);

        // The next tick is the second request: the dropped ones sent nothing.
        poll();
        // Had a dropped tick been queued instead, it would have sent a request of its own once the
        // first poll ended, and the count at the end would be 3 instead of 2.
        QTRY_COMPARE(held.size(), 2);
        held[1].respond(200, envelope(""));
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.size(), 2);
        QCOMPARE(m_server.requestCount(path), 2);
    }

    void aHungPrimaryFallsBackAtTheTimeLimit_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("deadlineMs");
        // Each row sets one limit to 300 ms and passes 0 for the other, so both limits are seen to
        // lead to the fallback.
        QTest::newRow("silence") << 300 << 0;
        QTest::newRow("deadline") << 0 << 300;
    }
    void aHungPrimaryFallsBackAtTheTimeLimit()
    {
        QFETCH(int, timeoutMs);
        QFETCH(int, deadlineMs);
        m_server.route(kIrPath, [](const HttpRequest&, HttpResponder&) {}); // never answers
        m_server.serve(kNewsPath, 200, envelope("{\"id\": \"y\", \"type\": \"important_ir\"}"));
        auto feeds = makeFeeds();
        feeds->client.setLimits(timeoutMs, deadlineMs);
        QSignalSpy finished(&feeds->poller, &FeedPoller::irPollFinished);
        // Started directly and not through pollIr(), whose wait of 10 seconds would accept a much
        // later end than the 5 seconds allowed here.
        feeds->poller.pollIr();
        // Far below the service client's own limits of 30 and 60 seconds.
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_server.requestCount(kNewsPath), 1);
        QCOMPARE(feeds->poller.irItems().size(), 1);
    }

    void oddItemsAndManyItems()
    {
        // Ten odd entries stand before 10000 plain ones. Four are not objects and one object has
        // only a headline and a symbol, which gives no ID; the other five stay, in their order.
        QByteArray items = "1, \"s\", null, [], {\"id\": 7, \"title\": {\"a\": [1]}}, "
                           "{\"id\": 1.5}, {\"id\": true}, "
                           "{\"headline\": \"only headline\", \"symbol\": \"9999\"}, "
                           "{\"id\": \"q\\\"b\\\\s\\u0001日本😀\"}, "
                           "{\"code\": \"7203.T\", \"title\": \"Q\"}";
        for (int i = 0; i < 10000; ++i)
            items += ",{\"id\": \"many" + QByteArray::number(i) + "\"}";
        m_server.serve(kIrPath, 200, envelope(items));
        {
            // The block destroys this poller before the next one is built, so what the next one
            // knows can only come from the settings.
            auto feeds = makeFeeds();
            QVERIFY(pollIr(feeds->poller));
            const QList<IrItem>& listed = feeds->poller.irItems();
            QCOMPARE(m_server.requestCount(kNewsPath), 0); // no fallback needed
            // Non-objects and the item without any ID member are dropped.
            QCOMPARE(listed.size(), 5 + 10000);
            QCOMPARE(listed[0].id, QStringLiteral("7"));
            // A title that is not a string is kept as its compact JSON text, not dropped.
            QCOMPARE(listed[0].title, QStringLiteral("{\"a\":[1]}"));
            QCOMPARE(listed[1].id, QStringLiteral("1.5"));
            QCOMPARE(listed[2].id, QStringLiteral("true"));
            QCOMPARE(listed[3].id, QStringLiteral("q\"b\\s\u0001日本😀"));
            // With no id member the ID is put together from other members, separated by bars: the
            // code, the title and two that this item lacks, which leave their places empty.
            QCOMPARE(listed[4].id, QStringLiteral("7203.T|Q||"));
        }
        // The stored set keeps the last 500 and reads back as written.
        auto next = makeFeeds();
        QCOMPARE(next->poller.store().seenIrIds.size(), 500);
        // The last 500 of the IDs numbered 0 to 9999 are 9500 to 9999, so 9499 is the nearest one
        // that must be gone.
        QVERIFY(next->poller.store().seenIrIds.contains(QStringLiteral("many9999")));
        QVERIFY(!next->poller.store().seenIrIds.contains(QStringLiteral("many9499")));
    }

    void theNewsBaselineMarksSeenButNotRead()
    {
        m_server.serve(kNewsPath, 200,
                       envelope(notice("1") + "," + notice("2") + "," + notice("3") + "," +
                                notice("4", "IMPORTANT_IR") + "," + notice("5", "daily_pick")));
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QSignalSpy announced(&poller, &FeedPoller::newsAnnounced);
        QSignalSpy counts(&poller, &FeedPoller::unreadCountsChanged);
        QVERIFY(pollNews(poller));
        // Item 4 has its type in capitals and is still left out, so the news side does not insist
        // on the exact spelling. The IR fallback does: an item typed like this one would appear in
        // neither list.
        QCOMPARE(poller.newsItems().size(), 4); // important IR is not news
        QCOMPARE(announced.size(), 0);
        QVERIFY(poller.store().newsBaselineInitialized);
        QVERIFY(!poller.store().irBaselineInitialized);
        QCOMPARE(storedText("notice/seen_ids"), QStringLiteral("[\"1\", \"2\", \"3\", \"5\"]"));
        // Unlike the IR baseline, the news baseline writes no read set, so all four items count as
        // unread from the start.
        QVERIFY(storedText("notice/read_ids").isEmpty());
        QCOMPARE(storedText("notice/baseline_initialized"), QStringLiteral("true"));
        QCOMPARE(poller.unreadNewsCount(), 4);
        QCOMPARE(countsAt(counts, 0), QList<int>({0, 4}));

        // Two new notices listed first and second: the second-listed goes first.
        m_server.serve(kNewsPath, 200,
                       envelope(notice("7") + "," + notice("6", "daily_pick") + "," + notice("1")));
        QVERIFY(pollNews(poller));
        // Announced from the end of the list to its start: 6 stands below 7 in the reply and goes
        // first.
        QCOMPARE(announcedIds(announced, false), QStringList({"6", "7"}));
        const NewsItem first = announced.at(0).at(0).value<NewsItem>();
        QCOMPARE(first.title, QStringLiteral("N6"));
        QCOMPARE(first.type, QStringLiteral("daily_pick"));
        QCOMPARE(storedText("notice/seen_ids"),
                 QStringLiteral("[\"1\", \"2\", \"3\", \"5\", \"6\", \"7\"]"));
        // Unread is counted over the list now held, which is 7, 6 and 1, and not over the six IDs
        // seen so far. None of the three was read, so it is 3.
        QCOMPARE(countsAt(counts, 1), QList<int>({0, 3}));
    }

    void aFailedNewsPollChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("HTTP 500") << 500 << QByteArray("{}");
        QTest::newRow("ok false") << 200 << QByteArray("{\"ok\": false, \"items\": []}");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    }
    void aFailedNewsPollChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server.serve(kNewsPath, 200, envelope(notice("1")));
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QVERIFY(pollNews(poller));
        m_server.serve(kNewsPath, status, body);
        QSignalSpy counts(&poller, &FeedPoller::unreadCountsChanged);
        // True here means only that the poll ended. That it failed shows in the kept list and in
        // the missing count report.
        QVERIFY(pollNews(poller));
        QCOMPARE(poller.newsItems().size(), 1);
        QCOMPARE(counts.size(), 0);
        QVERIFY(!poller.isNewsPolling());
        QCOMPARE(m_server.requestCount(kIrPath), 0); // news has no fallback
    }

    void aRestartAnnouncesOnlyWhatIsNew()
    {
        m_server.serve(kIrPath, 200, envelope(irItem("a") + "," + irItem("b")));
        m_server.serve(kNewsPath, 200, envelope(notice("1")));
        {
            // The first run takes both baselines and is destroyed at the end of the block, before
            // the feeds change.
            auto first = makeFeeds();
            QVERIFY(pollIr(first->poller));
            QVERIFY(pollNews(first->poller));
        }
        m_server.serve(kIrPath, 200, envelope(irItem("c") + "," + irItem("a") + "," + irItem("b")));
        m_server.serve(kNewsPath, 200, envelope(notice("2") + "," + notice("1")));
        auto second = makeFeeds();
        QSignalSpy irAnnounced(&second->poller, &FeedPoller::irAnnounced);
        QSignalSpy newsAnnounced(&second->poller, &FeedPoller::newsAnnounced);
        // The second run finds the baseline flags in the settings, so its first poll compares with
        // the stored sets. If it took a new baseline instead, c and 2 would be marked as seen
        // without being announced.
        QVERIFY(pollIr(second->poller));
        QVERIFY(pollNews(second->poller));
        QCOMPARE(announcedIds(irAnnounced, true), QStringList{"c"});
        QCOMPARE(announcedIds(newsAnnounced, false), QStringList{"2"});
        QCOMPARE(storedText("ir/seen_ids"), QStringLiteral("[\"a\", \"b\", \"c\"]"));
        QCOMPARE(storedText("notice/seen_ids"), QStringLiteral("[\"1\", \"2\"]"));
        // The IR baseline was read; the news baseline left both notices unread.
        QCOMPARE(second->poller.unreadIrCount(), 1);
        QCOMPARE(second->poller.unreadNewsCount(), 2);
    }

    void anUnwritableSettingsLocationCostsOnlyTheWrites()
    {
#ifdef Q_OS_WIN
        // The settings are the registry's there, and a folder without
        // rights to it stops nothing: the key itself is made read-only.
        const ReadOnlySettingsKey readOnly;
        // If the rights could not be changed the writes would succeed, and the test would prove
        // nothing. The key object is declared before the poller, so the poller's settings are
        // closed before the rights come back and the key is deleted.
        QVERIFY(readOnly.isSet());
#else
        // On Linux nobody can create a folder under /proc, not even root, so the writes fail
        // whichever user runs the tests.
        tickora::test::useSettingsIn(QStringLiteral("/proc/tickora-cannot-write-here"));
        // The QVERIFY and QCOMPARE macros return from the function when they fail. The guard sends
        // the settings back to the temporary directory on that path too, so the tests that follow
        // are not affected.
        const auto back =
            qScopeGuard([this] { tickora::test::useSettingsIn(m_dir.filePath("settings")); });
#endif
        m_server.serve(kIrPath, 200, envelope(irItem("a")));
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QSignalSpy announced(&poller, &FeedPoller::irAnnounced);
        QVERIFY(pollIr(poller));
        m_server.serve(kIrPath, 200, envelope(irItem("b") + "," + irItem("a")));
        QVERIFY(pollIr(poller));
        QVERIFY(pollIr(poller));
        // Shows that the writes really failed. The three polls were the baseline with a, then b as
        // new, then the same list again; b is announced once, which here can only come from the
        // sets in memory.
        QCOMPARE(feeds->settings.status(), QSettings::AccessError);
        // The run itself remembers what it announced.
        QCOMPARE(announcedIds(announced, true), QStringList{"b"});
        QCOMPARE(poller.unreadIrCount(), 1);
    }

    void markingReadStoresTheWholeSet_data()
    {
        QTest::addColumn<bool>("ir");
        QTest::addColumn<QString>("key");
        QTest::newRow("IR") << true << QStringLiteral("ir/read_ids");
        QTest::newRow("news") << false << QStringLiteral("notice/read_ids");
    }
    void markingReadStoresTheWholeSet()
    {
        QFETCH(bool, ir);
        QFETCH(QString, key);
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QSignalSpy counts(&poller, &FeedPoller::unreadCountsChanged);
        const auto markRead = [&] { ir ? poller.markIrRead() : poller.markNewsRead(); };

        // Nothing listed yet: the (empty) set is still written and reported.
        markRead();
        // "[]" and not an absent key: this is how the test tells that an empty set was written.
        QCOMPARE(storedText(key), QStringLiteral("[]"));
        QCOMPARE(countsAt(counts, 0), QList<int>({0, 0}));

        if (ir) {
            poller.applyIrItems({}); // the baseline, so that what follows is unread
            poller.applyIrItems({irOf("p"), irOf("q")});
        } else {
            // News needs no empty baseline first, because its first list is marked as seen but
            // stays unread.
            poller.applyNewsItems({newsOf("p"), newsOf("q")});
        }
        // The last report is taken because the branches differ in length: the IR one applies two
        // lists, the news one a single list.
        QCOMPARE(countsAt(counts, counts.size() - 1), (ir ? QList<int>{2, 0} : QList<int>{0, 2}));
        markRead();
        QCOMPARE(storedText(key), QStringLiteral("[\"p\", \"q\"]"));
        QCOMPARE(countsAt(counts, counts.size() - 1), QList<int>({0, 0}));
        QCOMPARE(ir ? poller.unreadIrCount() : poller.unreadNewsCount(), 0);
    }

    void theTimersAndTheEarlyPolls()
    {
        m_server.serve(kIrPath, 200, envelope(""));
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        // Five minutes, in milliseconds.
        QCOMPARE(poller.pollIntervalMs(), 300000);
        QVERIFY(!poller.isRunning());
        QSignalSpy irFinished(&poller, &FeedPoller::irPollFinished);
        QSignalSpy newsFinished(&poller, &FeedPoller::newsPollFinished);
        QElapsedTimer clock;
        // Started before the poller, so the time measured can only be longer than the timers' own
        // and the lower bounds hold on a slow machine too.
        clock.start();
        poller.start();
        QVERIFY(poller.isRunning());
        QCOMPARE(m_server.requests().size(), 0); // the first polls wait a moment
        // IR about 1.2 s after the start, news about 0.6 s later; timers
        // this short never fire early.
        QVERIFY(irFinished.wait(5000));
        QVERIFY2(clock.elapsed() >= 1200, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_server.requestCount(kIrPath), 1);
        // At the end of the IR poll the news request is not yet due: its timer runs out at about
        // 1.2 + 0.6 = 1.8 seconds.
        QCOMPARE(m_server.requestCount(kNewsPath), 0);
        QVERIFY(newsFinished.wait(5000));
        QVERIFY2(clock.elapsed() >= 1800, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_server.requestCount(kNewsPath), 1);
        QCOMPARE(irFinished.size(), 1);
    }

    void theNewsCentreListReplacesWithoutMarkingSeen()
    {
        QList<HttpResponder> held;
        hold(kNewsPath, held);
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        QSignalSpy announced(&poller, &FeedPoller::newsAnnounced);
        QSignalSpy counts(&poller, &FeedPoller::unreadCountsChanged);
        // The object the callback is tied to; it has to live until the reply has been handled for
        // the callback to run.
        QObject receiver;
        QStringList failures;
        poller.fetchNewsList(&receiver,
                             [&failures](const QString& failure) { failures << failure; });
        QVERIFY(!poller.isNewsPolling()); // the centre's request is no poll
        QTRY_COMPARE(held.size(), 1);
        held[0].respond(200, envelope(notice("1") + "," + notice("2") + "," + notice("3")));
        // The callback comes once for a success as well as for a failure, and its text tells the
        // two apart.
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures[0], QString());
        QCOMPARE(poller.newsItems().size(), 3);
        QCOMPARE(poller.newsItems()[0].id, QStringLiteral("1"));
        // No baseline, nothing seen or announced, and the badges wait for
        // the read marking that follows the centre.
        QVERIFY(!poller.store().newsBaselineInitialized);
        QVERIFY(storedText("notice/seen_ids").isEmpty());
        QCOMPARE(announced.size(), 0);
        QCOMPARE(counts.size(), 0);
        // The count is worked out from the new list at once, although no signal has reported it.
        QCOMPARE(poller.unreadNewsCount(), 3);
    }

    // The news centre's list may bring in items no poll has seen; once the
    // centre has marked them read, the next poll announces none of them,
    // only what is new to both, and keeps them as seen from then on.
    void whatWasReadIsNeverAnnounced()
    {
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        // Hands the list over without a request. As the first news list it is the baseline, so
        // "old" is seen before the centre opens.
        poller.applyNewsItems({newsOf("old")}); // the baseline
        m_server.serve(kNewsPath, 200,
                       envelope(notice("3") + "," + notice("2") + "," + notice("old")));
        QObject receiver;
        bool listed = false;
        poller.fetchNewsList(&receiver, [&listed](const QString&) { listed = true; });
        QTRY_VERIFY(listed);
        // No poll has met 2 and 3, so it is this call that keeps them from being announced.
        // Without it the next poll would announce them together with 4.
        poller.markNewsRead();
        QCOMPARE(poller.unreadNewsCount(), 0);

        QSignalSpy announced(&poller, &FeedPoller::newsAnnounced);
        m_server.serve(
            kNewsPath, 200,
            envelope(notice("4") + "," + notice("3") + "," + notice("2") + "," + notice("old")));
        QVERIFY(pollAndWait(poller, false));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0][0].value<tickora::market::NewsItem>().id, QStringLiteral("4"));
        const QString seen = storedText("notice/seen_ids");
        // 2 and 3 were not announced, yet the poll added them to the seen set with 4. The IDs are
        // looked for one by one, so their order in the stored text does not matter here.
        for (const char* id : {"2", "3", "4", "old"})
            QVERIFY2(seen.contains(QStringLiteral("\"%1\"").arg(QLatin1String(id))),
                     qPrintable(seen));
    }

    void aFailedNewsCentreListLeavesTheList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: any text
        QTest::newRow("HTTP 500") << 500 << QByteArray("{}") << QString();
        // The one row with a fixed message: the reply arrives with status 200 and parses, but its
        // envelope says that it is not ok. The others need only some text, as their wording is not
        // fixed here.
        QTest::newRow("bad envelope") << 200 << QByteArray("{\"ok\": false, \"items\": []}")
                                      << tickora::market::kNewsFormatError;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString();
    }
    void aFailedNewsCentreListLeavesTheList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        m_server.serve(kNewsPath, status, body);
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        // Gives the poller a list to lose, so that the checks at the end can tell a kept list from
        // one that was emptied.
        poller.applyNewsItems({newsOf("old")});
        QObject receiver;
        QStringList failures;
        poller.fetchNewsList(&receiver, [&failures](const QString& text) { failures << text; });
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY(!failures[0].isEmpty());
        if (!failure.isEmpty())
            QCOMPARE(failures[0], failure);
        QCOMPARE(poller.newsItems().size(), 1);
        QCOMPARE(poller.newsItems()[0].id, QStringLiteral("old"));
    }

    void aGoneReceiverIsNotCalledBack()
    {
        QList<HttpResponder> held;
        hold(kNewsPath, held);
        auto feeds = makeFeeds();
        FeedPoller& poller = feeds->poller;
        auto* receiver = new QObject;
        int calls = 0;
        poller.fetchNewsList(receiver, [&calls](const QString&) { ++calls; });
        QTRY_COMPARE(held.size(), 1);
        // Deleted while the server still holds the request, so the reply is certain to find the
        // receiver gone. The poller must still take the new list, as that is its own state and not
        // the receiver's.
        delete receiver;
        held[0].respond(200, envelope(notice("1") + "," + notice("2")));
        // The list is replaced in the same step that would have called back.
        QTRY_COMPARE(poller.newsItems().size(), 2);
        QCOMPARE(calls, 0);
    }
};

// Runs on a QCoreApplication: the timers and the network need an event loop, but no display. The
// moc file is included below because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestFeedPoller)
#include "tst_feed_poller.moc"
