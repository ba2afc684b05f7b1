// Quote and vote through the real window and the real network stack,
// against a loopback server the test controls.
#include "../tools/tls_fixture.h"
#include "market/service_client.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/theme/style.h"
#include "url_catcher.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using tickora::app::Application;

// What the status line says when no browser opens a page.
const QString kBrowserFailed = QStringLiteral("ブラウザを開けませんでした。URLをコピーしました。");
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using namespace tickora::test;

namespace {

// The third entry has no code, which aCompanyWithoutCodeAsksForNoSummary needs; that company can
// only be searched by its name. The first two give the late-reply tests two companies to switch
// between.
const QByteArray kFixture = R"([
  {"code": "1001", "name": "アオバ", "aliases": []},
  {"code": "1002", "name": "ミドリ", "aliases": []},
  {"name": "コードナシ"}
])";

// Start of the status line when a quote fails. The tests cut it off by its length to compare the
// reason behind it, so it has to match the program's text exactly, trailing space included.
const QString kQuotePrefix = QStringLiteral("株価を取得できませんでした: ");

// The program's request still in flight whose URL ends with `target` (a path
// and query, as the server saw it), or null. A test that answers a held
// request late waits on this reply's finished(): by then the program has
// handled the answer, and the test can check what it did not change.
QNetworkReply* replyInFlight(Application& program, const QByteArray& target)
{
    // The replies are children of the service client's one network manager.
    const auto* network = program.client()->findChild<QNetworkAccessManager*>();
    // A null result here or at the end is not a failure by itself, so callers check it with
    // QVERIFY before they attach a spy.
    if (!network)
        return nullptr;
    // A finished reply can stay a child of the manager until it is deleted, so finished ones are
    // skipped. Comparing the end of the encoded URL leaves out the origin, whose port differs from
    // run to run.
    for (QNetworkReply* reply : network->findChildren<QNetworkReply*>()) {
        if (!reply->isFinished() && reply->url().toEncoded().endsWith(target))
            return reply;
    }
    return nullptr;
}

} // namespace

// Drives real windows through their widgets and checks what the panel shows and what the loopback
// server received. A test first sets the routes that differ from those of init(), then builds a
// window, searches, and waits on a widget state that marks the end of a request. A search sends a
// quote request and, when the company has a code, a separate vote summary request, so the two
// outcomes are waited for separately. Replies held back as HttpResponder copies let a test choose
// the order of events.
class TestWindowMarket : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Written once by initTestCase() into dir, which has to outlive the windows and the service
    // process that are given this path.
    QString masterPath; // kFixture, for the window and the sample service
    // Per path ("/api/quote", ...): what to answer; each test starts from
    // routes that answer well-formed replies.
    RoutedServer server;

    // Builds a fresh window on the shared master file; the caller owns it, so it goes away at the
    // end of the test or block. The call inside is fully qualified because this member hides the
    // free function of the same name.
    std::unique_ptr<Application> makeWindow(int timeoutMs = 0)
    {
        auto options = windowOptions(masterPath);
        options.requestTimeoutMs = timeoutMs;
        return tickora::test::makeWindow(options);
    }

    // Static, so that the route lambdas in init() can call it without capturing this.
    static void answerJson(HttpResponder& r, const QByteArray& body, int status = 200)
    {
        r.respond(status, body);
    }

private slots:
    // Runs once, and a failed check here keeps all tests from running. The server listens for the
    // whole run, while its routes are set anew by init().
    void initTestCase()
    {
        QVERIFY(startWindowTests(dir));
        masterPath = writeMaster(dir.filePath("master.json"), kFixture);
        QVERIFY(server.listen());
    }

    // Qt Test calls this before each test and each data row. Several tests compare absolute
    // request counts or index into the recorded requests, so they rely on the reset to start from
    // an empty record.
    void init()
    {
        server.reset();
        server.route("/api/quote", [](const HttpRequest&, HttpResponder& r) {
            answerJson(r, R"({"price": 2850, "prev": 2800, "updatedAt": "2024-05-31 15:00"})");
        });
        // One path serves both directions: a GET asks for the summary and a POST casts a vote.
        // Handlers that replace this route have to tell the two apart in the same way if the test
        // votes.
        server.route("/api/stock-vote", [](const HttpRequest& req, HttpResponder& r) {
            if (req.method == "POST")
                answerJson(r, R"({"ok": true})");
            else
                answerJson(r, R"({"buy_pct": 62.5, "sell_pct": 37.5, "total": 1234})");
        });
    }

    void quoteAndVoteShowOnSuccess()
    {
        auto w = makeWindow();
        // The checks below must follow with no waiting macro in between. Replies are delivered by
        // the event loop, so the fetching texts and the disabled buttons are still there to be
        // seen.
        search(*w, QStringLiteral("アオバ"));
        // While the replies are on their way.
        QCOMPARE(w->window()->panel()->status()->text(), QStringLiteral("株価を取得中…"));
        QCOMPARE(w->window()->panel()->voteStatus()->text(), QStringLiteral("評価を取得中…"));
        QVERIFY(!w->window()->panel()->searchButton()->isEnabled());
        QVERIFY(!w->window()->panel()->cardButton()->isEnabled());
        QVERIFY(!w->window()->panel()->voteBuyButton()->isEnabled());

        QTRY_COMPARE(w->window()->panel()->status()->text(),
                     QStringLiteral("ORIVEXから株価を取得しました。"));
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("2,850"));
        // 2850 - 2800 = +50, and 50 / 2800 = 1.786 %, shown rounded to two decimals with an
        // explicit sign.
        QCOMPARE(w->window()->panel()->change()->text(), QStringLiteral("前日比 +50（+1.79%）"));
        QCOMPARE(w->window()->panel()->change()->styleSheet(),
                 QStringLiteral("color:%1;").arg(tickora::shell::palette().rise.name()));
        QCOMPARE(w->window()->panel()->updated()->text(), QStringLiteral("更新: 2024-05-31 15:00"));
        QVERIFY(w->window()->panel()->searchButton()->isEnabled());
        QVERIFY(w->window()->panel()->cardButton()->isEnabled());
        // The summary travels in its own request and may arrive after the quote, so it needs a
        // wait of its own. The checks after it read widgets that the same reply has set.
        QTRY_COMPARE(w->window()->panel()->voteResult()->text(),
                     QStringLiteral("買いたい 62.5% / 売りたい 37.5%"));
        QCOMPARE(w->window()->panel()->voteCount()->text(), QStringLiteral("投票数 1,234"));
        QVERIFY(w->window()->panel()->voteStatus()->text().isEmpty());
        QVERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QVERIFY(w->window()->panel()->voteSellButton()->isEnabled());

        // What went over the wire.
        const auto quotes = server.requestsTo("/api/quote");
        // One search makes exactly one request of each kind. The size check also guards the index
        // below, since QCOMPARE leaves the test when it fails.
        QCOMPARE(quotes.size(), 1);
        // The quote request adds ".T" to the code, while the vote request further down sends the
        // code bare.
        QCOMPARE(quotes[0].target, QByteArray("/api/quote?symbol=1001.T"));
        QCOMPARE(quotes[0].header("Accept"), QByteArray("application/json"));
        const auto votes = server.requestsTo("/api/stock-vote");
        QCOMPARE(votes.size(), 1);
        QCOMPARE(votes[0].target, QByteArray("/api/stock-vote?code=1001"));
    }

    void quoteFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("reason"); // expected text after the prefix; empty: any
        // The body holds a usable price on purpose: were it read despite the status, the panel
        // would show 1 instead of "--".
        QTest::newRow("404 with a JSON body") << QByteArray(R"({"price": 1})") << 404 << QString();
        QTest::newRow("500") << QByteArray("oops") << 500 << QString();
        QTest::newRow("empty body") << QByteArray() << 200 << QString();
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"price\": 1}") << 200
            << QStringLiteral("JSON text begins with a byte-order mark");
        // The offset counts from zero in bytes: the opening quote of the value of x is byte 18, so
        // the stray 0xFF is byte 19.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"price\": 1, \"x\": \"\xFF\"}") << 200
                                       << QStringLiteral("invalid UTF-8 at byte 19");
        // Valid JSON that is not an object gets a different message from an object without a
        // price.
        QTest::newRow("array") << QByteArray("[1, 2]") << 200
                               << QStringLiteral("株価データ形式が不正です。");
        QTest::newRow("no price") << QByteArray(R"({"ok": false, "error": "x"})") << 200
                                  << QStringLiteral("株価データを取得できませんでした。");
        // A price key that is present but null ends the lookup: the 2850 under currentPrice is not
        // used as a fallback, and the message is the same as for a missing price.
        QTest::newRow("present null price")
            << QByteArray(R"({"price": null, "currentPrice": 2850})") << 200
            << QStringLiteral("株価データを取得できませんでした。");
    }
    void quoteFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, reason);
        server.serve("/api/quote", httpStatus, body);
        auto w = makeWindow();
        search(*w, "1001");
        // The search button is disabled while a quote is pending, so its return marks the end of
        // the request, whether it succeeded or failed.
        QTRY_VERIFY(w->window()->panel()->searchButton()->isEnabled());
        const QString text = w->window()->panel()->status()->text();
        QVERIFY2(text.startsWith(kQuotePrefix), qPrintable(text));
        const QString shownReason = text.mid(kQuotePrefix.size());
        QVERIFY(!shownReason.isEmpty());
        // Rows with an empty reason only require that some text follows the prefix, because that
        // wording does not come from the tested body.
        if (!reason.isEmpty())
            QCOMPARE(shownReason, reason);
        // Both messages about an unusable body begin with this word, so its absence shows that the
        // reason came from the HTTP status and not from parsing.
        if (httpStatus != 200) // the body of an error reply is never read
            QVERIFY(!shownReason.contains(QStringLiteral("株価データ")));
        // A failed quote leaves the placeholders in the price and change fields, not a zero or a
        // partial value.
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("--"));
        QCOMPARE(w->window()->panel()->change()->text(), QStringLiteral("前日比 --"));
        QVERIFY(w->window()->panel()->cardButton()->isEnabled()); // a company is current
    }

    void connectionRefused()
    {
        // Listening briefly lets the system pick a free port. Once the socket is closed, nothing
        // listens there and a connection to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QByteArray saved = qgetenv("TICKORA_SERVICE_ORIGIN");
        // Set before the window is built, so that its requests go to the closed port. The old
        // value is put back below once both requests have failed, because the environment is
        // shared with the tests that follow.
        qputenv("TICKORA_SERVICE_ORIGIN",
                QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_VERIFY(w->window()->panel()->searchButton()->isEnabled());
        QTRY_VERIFY(w->window()->panel()->voteStatus()->text().startsWith(
            QStringLiteral("評価を取得できませんでした: ")));
        qputenv("TICKORA_SERVICE_ORIGIN", saved);
        QVERIFY(w->window()->panel()->status()->text().startsWith(kQuotePrefix));
        // The prefix alone is not enough: a reason has to follow it.
        QVERIFY(w->window()->panel()->status()->text().size() > kQuotePrefix.size());
        QVERIFY(w->window()->panel()->voteBuyButton()->isEnabled()); // a failed summary leaves the
                                                                     // buttons usable
    }

    void aLateReplyForAnEarlierSearchIsDropped()
    {
        // A responder copied into this list can still answer after the route handler has returned,
        // which is how the test delays a reply.
        QList<HttpResponder> held;
        server.route("/api/quote", [&held](const HttpRequest& req, HttpResponder& r) {
            if (req.query.queryItemValue("symbol") == QLatin1String("1001.T"))
                held << r; // answered later, by the test
            else
                r.respond(200, R"({"price": 500, "prev": 510})");
        });
        auto w = makeWindow();
        search(*w, "1001");
        // The first request must have reached the server before the second search starts;
        // otherwise there would be no held reply to deliver late.
        QTRY_COMPARE(held.size(), 1);
        search(*w, "1002"); // Enter searches while the button is disabled
        QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("500"));
        QCOMPARE(w->window()->panel()->companyCode()->text(), QStringLiteral("1002"));
        QVERIFY(w->window()->panel()->searchButton()->isEnabled());

        // The reply has to be found and the spy attached before the answer is sent, since
        // replyInFlight() skips finished replies and a spy misses signals emitted earlier.
        QNetworkReply* late = replyInFlight(*w, "/api/quote?symbol=1001.T");
        QVERIFY(late);
        QSignalSpy lateFinished(late, &QNetworkReply::finished);
        held[0].respond(200, R"({"price": 9999, "prev": 1})");
        QTRY_COMPARE(server.requestsTo("/api/quote").size(), 2);
        // Once the late reply has finished, the program has handled it;
        // nothing may change.
        QTRY_COMPARE(lateFinished.size(), 1);
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("500"));
        // 500 - 510 = -10, and -10 / 510 = -1.96 %. Had the late reply been taken, the price would
        // read 9,999.
        QCOMPARE(w->window()->panel()->change()->text(), QStringLiteral("前日比 -10（-1.96%）"));
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("ORIVEXから株価を取得しました。"));
    }

    void aLateReplyDoesNotEnableSearchWhileTheNewestIsPending()
    {
        QList<HttpResponder> held;
        // Every quote is held. Waiting for the list to grow after each search fixes the order:
        // held[0] belongs to 1001 and held[1] to 1002.
        server.route("/api/quote", [&held](const HttpRequest&, HttpResponder& r) { held << r; });
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_COMPARE(held.size(), 1);
        search(*w, "1002");
        QTRY_COMPARE(held.size(), 2);
        QNetworkReply* late = replyInFlight(*w, "/api/quote?symbol=1001.T");
        QVERIFY(late);
        QSignalSpy lateFinished(late, &QNetworkReply::finished);
        held[0].respond(200, R"({"price": 9999})");
        QTRY_COMPARE(lateFinished.size(), 1); // handled, and nothing may change
        // The end of an outdated request must not look like the end of the current one: the
        // button, the price and the status line stay as the second search left them.
        QVERIFY(!w->window()->panel()->searchButton()->isEnabled());
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("--"));
        QCOMPARE(w->window()->panel()->status()->text(), QStringLiteral("株価を取得中…"));
        held[1].respond(200, R"({"price": 77})");
        QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("77"));
        QVERIFY(w->window()->panel()->searchButton()->isEnabled());
    }

    void aBodyOfSeveralMegabytesIsRead()
    {
        server.route("/api/quote", [](const HttpRequest&, HttpResponder& r) {
            // The price stands after 5 MiB (5,242,880 bytes) of padding, so it can only be found
            // if the body arrives whole and is parsed to its end.
            r.respond(200,
                      "{\"pad\": \"" + QByteArray(5 * 1024 * 1024, 'x') + "\", \"price\": 1234.5}");
        });
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("1,234.5"));
    }

    void votingSendsTheExactBodyAndRefreshes()
    {
        auto w = makeWindow();
        search(*w, "1001");
        // The vote buttons are disabled until the first summary has been handled, and a click on a
        // disabled button does nothing.
        QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QTest::mouseClick(w->window()->panel()->voteBuyButton(), Qt::LeftButton);
        // Checked right after the click, without a wait: both buttons are locked before the event
        // loop runs again, which rules out a second vote while the first is on its way.
        QCOMPARE(w->window()->panel()->voteStatus()->text(), QStringLiteral("投票を送信中…"));
        QVERIFY(!w->window()->panel()->voteBuyButton()->isEnabled());
        QVERIFY(!w->window()->panel()->voteSellButton()->isEnabled());
        // The order is GET, POST, GET, so index 1 below is the vote.
        QTRY_COMPARE(server.requestsTo("/api/stock-vote").size(),
                     3); // summary, vote, summary again
        const HttpRequest post = server.requestsTo("/api/stock-vote")[1];
        QCOMPARE(post.method, QByteArray("POST"));
        // Compared byte for byte, including the space after each colon and the comma. The size
        // check states the same 31 bytes as a number.
        QCOMPARE(post.body, QByteArray(R"({"code": "1001", "vote": "buy"})"));
        QCOMPARE(post.body.size(), 31);
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(post.header("Accept"), QByteArray("application/json"));
        // The buttons return when the second summary is in, and that same step clears the status
        // text.
        QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QVERIFY(w->window()->panel()->voteStatus()->text().isEmpty());
    }

    void voteFailures_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        const QByteArray long300 = QString(300, QChar(0x58EB)).toUtf8();
        // The error body is cut to 160 characters, not bytes. This character takes three bytes in
        // UTF-8, so the 300 characters are 900 bytes, and a cut at 160 bytes would leave 53
        // characters and a broken one.
        QTest::newRow("500 with 300 characters") << 500 << long300 << QString(160, QChar(0x58EB));
        QTest::newRow("ok false with a message")
            << 200 << QByteArray(R"({"ok": false, "message": "締切です"})")
            << QStringLiteral("締切です");
        // An empty error text counts as no text, so the general refusal message takes its place.
        QTest::newRow("ok false with nothing") << 200 << QByteArray(R"({"ok": false, "error": ""})")
                                               << QStringLiteral("投票できませんでした。");
    }
    void voteFailures()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        server.route("/api/stock-vote",
                     [httpStatus, body](const HttpRequest& req, HttpResponder& r) {
                         if (req.method == "POST")
                             r.respond(httpStatus, body, "text/plain");
                         else
                             r.respond(200, R"({"buy_pct": 50, "sell_pct": 50, "total": 2})");
                     });
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_VERIFY(w->window()->panel()->voteSellButton()->isEnabled());
        QTest::mouseClick(w->window()->panel()->voteSellButton(), Qt::LeftButton);
        // The click disables the button at once, so this second wait ends when the vote has been
        // answered, not straight away.
        QTRY_VERIFY(w->window()->panel()->voteSellButton()->isEnabled());
        QCOMPARE(w->window()->panel()->voteStatus()->text(),
                 QStringLiteral("投票できませんでした: ") + reason);
        // A failed vote leaves the earlier summary on show.
        QCOMPARE(w->window()->panel()->voteResult()->text(),
                 QStringLiteral("買いたい 50% / 売りたい 50%"));
    }

    // Texts from the service that look like markup are shown as the
    // characters they are. What the accessibility bus reads is what the
    // label renders (Qt converts rendered rich text to its plain form there),
    // so comparing it with the raw text shows whether any tag was taken.
    void serviceMarkupShowsAsItsCharacters_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        // Object name of the label to inspect, looked up with findChild() in the test body.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        const QByteArray page = "<html><head><title>500 Internal Server Error</title></head>"
                                "<body><h1>500 Internal Server Error</h1><p>The server "
                                "encountered an internal error and was unable to complete your "
                                "request.</p><hr><address>Apache</address></body></html>";
        // The page is longer than the 160 characters an error text is cut to, so the expected text
        // ends in the middle of it. It is plain ASCII, so bytes and characters count the same.
        QTest::newRow("vote POST answered by an error page")
            << QByteArray("POST") << QByteArray("/api/stock-vote") << 500 << page << "voteStatus"
            << QStringLiteral("投票できませんでした: ") + QString::fromLatin1(page.left(160));
        QTest::newRow("update time in bold")
            << QByteArray("GET") << QByteArray("/api/quote") << 200
            << QByteArray(R"({"price": 1, "updatedAt": "<b>15:00</b>"})") << "updated"
            << QStringLiteral("更新: <b>15:00</b>");
        QTest::newRow("vote refusal with an error in tags")
            << QByteArray("POST") << QByteArray("/api/stock-vote") << 200
            << QByteArray(R"({"ok": false, "error": "<h1>停止中</h1><img src=x>"})") << "voteStatus"
            << QStringLiteral("投票できませんでした: <h1>停止中</h1><img src=x>");
        // A total sent as a string is shown as it came, while a number such as 1234 is grouped to
        // 1,234.
        QTest::newRow("vote total as a tagged text")
            << QByteArray("GET") << QByteArray("/api/stock-vote") << 200
            << QByteArray(R"({"buy_pct": 50, "sell_pct": 50, "total": "<i>12</i>"})") << "voteCount"
            << QStringLiteral("投票数 <i>12</i>");
        QTest::newRow("vote refusal with a message in tags")
            << QByteArray("POST") << QByteArray("/api/stock-vote") << 200
            << QByteArray(R"({"ok": false, "message": "<font color=red>締切</font>"})")
            << "voteStatus" << QStringLiteral("投票できませんでした: <font color=red>締切</font>");
    }
    void serviceMarkupShowsAsItsCharacters()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        // Taken before the route is replaced, since the new handler passes requests of the other
        // method on to it. A row that tests the POST thus still gets a normal summary, without
        // which the buttons could not be clicked.
        const auto normal = server.routeOf(path);
        server.route(path, [=](const HttpRequest& req, HttpResponder& r) {
            if (req.method == method)
                r.respond(httpStatus, body, "text/html");
            else
                normal(req, r);
        });
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_VERIFY(w->window()->panel()->searchButton()->isEnabled());
        // Quote and summary end independently. Both must be in before the label is read, because a
        // row may test either of them.
        QTRY_VERIFY(w->window()->panel()->voteStatus()->text() != QStringLiteral("評価を取得中…"));
        if (method == "POST") {
            QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
            QTest::mouseClick(w->window()->panel()->voteBuyButton(), Qt::LeftButton);
            QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        }
        auto* shown = w->window()->findChild<QLabel*>(label);
        QVERIFY(shown);
        QCOMPARE(shown->text(), expected);
        // A QLabel defaults to Qt::AutoText, which guesses from the content whether it is rich
        // text. The fixed format keeps tags from the service as characters.
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), expected);
    }

    // A vote answered with status 200 counts as cast even if the body is not JSON or is empty; a
    // refusal takes a JSON body with ok set to false.
    void voteAcceptsPlainTextAndEmptyBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("OK") << QByteArray("OK");
        QTest::newRow("empty") << QByteArray();
    }
    void voteAcceptsPlainTextAndEmptyBodies()
    {
        QFETCH(QByteArray, body);
        // Counts the summary requests: the first is answered at once so that voting becomes
        // possible, and the later one is held. An immediate refresh would clear the confirmation
        // text before the test could see it.
        int summaries = 0;
        QList<HttpResponder> held;
        server.route("/api/stock-vote",
                     [&summaries, &held, body](const HttpRequest& req, HttpResponder& r) {
                         if (req.method == "POST")
                             r.respond(200, body, "text/plain");
                         else if (summaries++ == 0)
                             r.respond(200, R"({"buy_pct": 1, "sell_pct": 99, "total": 100})");
                         else
                             held << r; // the refresh after the vote, answered by the test
                     });
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QTest::mouseClick(w->window()->panel()->voteBuyButton(), Qt::LeftButton);
        QTRY_COMPARE(w->window()->panel()->voteStatus()->text(), QStringLiteral("投票しました。"));
        QTRY_COMPARE(held.size(), 1);
        // The vote is done but its refresh is not, and the buttons stay locked until the new
        // figures are in.
        QVERIFY(!w->window()->panel()->voteBuyButton()->isEnabled());
        held[0].respond(200, R"({"buy_pct": 2, "sell_pct": 98, "total": 101})");
        QTRY_COMPARE(w->window()->panel()->voteCount()->text(), QStringLiteral("投票数 101"));
        QVERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QVERIFY(w->window()->panel()->voteStatus()->text().isEmpty());
    }

    // A summary of the company searched before would show its figures under
    // the name now on show: the vote box keeps what it shows.
    void anOldSummaryChangesNothing()
    {
        QList<HttpResponder> held;
        // Holds the summary of 1001 and answers that of 1002 at once, so the older request
        // finishes last.
        server.route("/api/stock-vote", [&held](const HttpRequest& req, HttpResponder& r) {
            if (req.query.queryItemValue("code") == QLatin1String("1001"))
                held << r;
            else
                r.respond(200, R"({"buy_pct": 10, "sell_pct": 90, "total": 5})");
        });
        auto w = makeWindow();
        search(*w, "1001");
        QTRY_COMPARE(held.size(), 1);
        search(*w, "1002");
        QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QCOMPARE(w->window()->panel()->voteResult()->text(),
                 QStringLiteral("買いたい 10% / 売りたい 90%"));
        QNetworkReply* late = replyInFlight(*w, "/api/stock-vote?code=1001");
        QVERIFY(late);
        QSignalSpy lateFinished(late, &QNetworkReply::finished);
        held[0].respond(200, R"({"buy_pct": 70, "sell_pct": 30, "total": 9})");
        // Starts waiting after the answer was sent, which loses nothing: the reply can only finish
        // once the event loop runs. The processEvents() call then lets work queued by that signal
        // run before the checks.
        QVERIFY(lateFinished.wait());
        QCoreApplication::processEvents();
        QVERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QCOMPARE(w->window()->panel()->voteResult()->text(),
                 QStringLiteral("買いたい 10% / 売りたい 90%"));
        // The late summary would have changed this to 9 and the result to 70% / 30%.
        QCOMPARE(w->window()->panel()->voteCount()->text(), QStringLiteral("投票数 5"));
    }

    void aCompanyWithoutCodeAsksForNoSummary()
    {
        auto w = makeWindow();
        search(*w, QStringLiteral("コードナシ"));
        QTRY_VERIFY(w->window()->panel()->searchButton()->isEnabled());
        QVERIFY(server.requestsTo("/api/stock-vote").isEmpty());
        // The quote is still requested, with an empty code in front of the suffix.
        QCOMPARE(server.requestsTo("/api/quote").at(0).target, QByteArray("/api/quote?symbol=.T"));
        // With no summary requested, no reply comes to replace the fetching text.
        QCOMPARE(w->window()->panel()->voteStatus()->text(), QStringLiteral("評価を取得中…"));
        // Catches http pages so that the click cannot reach a real browser. An empty list shows
        // that no page is opened for a company without a code.
        UrlCatcher catcher(QStringLiteral("http"));
        QTest::mouseClick(w->window()->panel()->cardButton(), Qt::LeftButton);
        QVERIFY(catcher.opened.isEmpty());
    }

    void cardOpensTheFundamentalsPage()
    {
        auto w = makeWindow();
        search(*w, "1002");
        QTRY_VERIFY(w->window()->panel()->cardButton()->isEnabled());
        UrlCatcher catcher(QStringLiteral("http"));
        QTest::mouseClick(w->window()->panel()->cardButton(), Qt::LeftButton);
        QCOMPARE(catcher.opened.size(), 1);
        // The address is made of the service origin and the company code, so it points to the
        // loopback server here.
        QCOMPARE(catcher.opened[0].toString(),
                 server.baseUrl().toString() + QStringLiteral("/fundamental/html/1002.html"));
    }

    // A card page no browser opens is said on the status line, and its
    // address is put on the clipboard to be pasted by hand.
    void aCardTheBrowserRefusesIsSaidAndCopied()
    {
        // On a desktop platform the click could open a real browser, and the refusal this test
        // needs would not happen.
        if (!desktopRefusesUncaughtPages())
            QSKIP("only the offscreen platform refuses every page");
        auto w = makeWindow();
        search(*w, "1002");
        QTRY_VERIFY(w->window()->panel()->cardButton()->isEnabled());
        const QString searched = w->window()->panel()->status()->text();
        // A known marker, so that the check below shows that the click itself replaced the
        // clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(w->window()->panel()->cardButton(), Qt::LeftButton);
        const QString address =
            server.baseUrl().toString() + QStringLiteral("/fundamental/html/1002.html");
        // No UrlCatcher exists yet, so the page is refused. Message and copy are in place by the
        // time the click returns, hence no wait.
        QCOMPARE(w->window()->panel()->status()->text(), kBrowserFailed);
        QCOMPARE(QGuiApplication::clipboard()->text(), address);

        // A page the desktop takes says nothing and leaves the clipboard.
        search(*w, "1002");
        // The status line still holds the failure text. Searching again brings back the normal
        // text, and only then can the next click be shown to leave it alone.
        QTRY_COMPARE(w->window()->panel()->status()->text(), searched);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        UrlCatcher catcher(QStringLiteral("http"));
        QTest::mouseClick(w->window()->panel()->cardButton(), Qt::LeftButton);
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(address)});
        QCOMPARE(w->window()->panel()->status()->text(), searched);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void aHungReplyEndsAtTheTimeLimit()
    {
        server.route("/api/quote", [](const HttpRequest&, HttpResponder&) {}); // never answers
        // The 300 ms limit is the program's own. The 5000 ms below is just how long the test waits
        // for it to take effect.
        auto w = makeWindow(300);
        search(*w, "1001");
        QTRY_VERIFY_WITH_TIMEOUT(w->window()->panel()->searchButton()->isEnabled(), 5000);
        QVERIFY(w->window()->panel()->status()->text().startsWith(kQuotePrefix));
    }

    void certificatesAreVerified()
    {
        QTemporaryDir tls;
        if (!tickora::testing::makeLoopbackCertificate(tls.path()))
            QSKIP("openssl is not available");
        QProcess service;
        // Port 0 lets the system choose a free port, which the service reports on its first output
        // line. It gets the same master file as the window, so both know 1001.
        service.start(QStringLiteral(TICKORA_RUNTIME_DIR "/orivex-sample-service"),
                      {"--port", "0", "--master", masterPath, "--tls-cert",
                       tls.filePath("cert.pem"), "--tls-key", tls.filePath("key.pem")});
        QVERIFY(service.waitForStarted());
        QTRY_VERIFY(service.canReadLine());
        const QByteArray line = service.readLine().trimmed();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        const QByteArray saved = qgetenv("TICKORA_SERVICE_ORIGIN");
        // Drops the five characters of "PORT ", so "PORT 8443" yields "8443".
        qputenv("TICKORA_SERVICE_ORIGIN", "https://127.0.0.1:" + line.mid(5));

        {
            auto w = makeWindow();
            search(*w, "1001");
            // The certificate is not among the trusted ones yet, so the quote has to fail although
            // the service is running and knows the company.
            QTRY_VERIFY_WITH_TIMEOUT(w->window()->panel()->searchButton()->isEnabled(), 10000);
            QVERIFY2(w->window()->panel()->status()->text().startsWith(kQuotePrefix),
                     qPrintable(w->window()->panel()->status()->text()));
        }

        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        // Adds the test certificate to a copy of the default settings, so the one thing that
        // changes between the two halves is trust. The default is replaced before the second
        // window is built, and that window starts with no connection from the first.
        QSslConfiguration trusting = original;
        trusting.addCaCertificates(tls.filePath("cert.pem"));
        QSslConfiguration::setDefaultConfiguration(trusting);
        {
            auto w = makeWindow();
            search(*w, "1001");
            QTRY_VERIFY_WITH_TIMEOUT(w->window()->panel()->searchButton()->isEnabled(), 10000);
            QCOMPARE(w->window()->panel()->status()->text(),
                     QStringLiteral("ORIVEXから株価を取得しました。"));
        }
        // The default TLS configuration and the environment belong to the whole process, so both
        // are put back for whatever runs next.
        QSslConfiguration::setDefaultConfiguration(original);
        qputenv("TICKORA_SERVICE_ORIGIN", saved);
        service.kill();
        // Waits until the process is gone, so that it does not outlive its QProcess object or the
        // directory with its key files.
        service.waitForFinished();
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindowMarket)
#include "tst_window_market.moc"
