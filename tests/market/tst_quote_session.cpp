// QuoteSession on its own: a real network manager against a loopback
// server the test controls. The manager notes every request as it is
// made, so the order of requests and their replies can be followed.
#include "company/company.h"
#include "market/endpoints.h"
#include "market/quote.h"
#include "market/quote_session.h"
#include "market/service_client.h"
#include "market/vote.h"
#include "routed_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <memory>

using tickora::company::Company;
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::market::QuoteDisplay;
using tickora::market::QuoteSession;

namespace {

// The paths come from the client's own headers, so the server's routes follow them. The requests
// compared further down are spelled out, so a changed path still fails there.
const QByteArray kQuotePath = tickora::market::kQuoteApi;
const QByteArray kVotePath = tickora::market::kVoteApi;
const QByteArray kSummary = "{\"buy_pct\": 62.5, \"sell_pct\": 37.5, \"total\": 1234}";
// How kSummary must read on show: result and count joined by a bar as Session does it, the total
// grouped by thousands.
const QString kSummaryShown = QStringLiteral("買いたい 62.5% / 売りたい 37.5%|投票数 1,234");
constexpr int kWaitMs = 10000;

// A network manager that notes each request it makes, in order.
class NotingNetwork : public QNetworkAccessManager {
public:
    // One request as it was made. The reply is a QPointer because its owner may delete it while
    // the note lives on; it then reads as null instead of dangling.
    struct Made {
        QByteArray method;
        QString pathAndQuery;
        int transferTimeoutMs = 0;
        QPointer<QNetworkReply> reply;
    };
    QList<Made> made;

    // The newest reply whose path and query contain `part`.
    QNetworkReply* replyFor(const QString& part) const
    {
        // Searching from the back finds the latest request when several match. The result is null
        // when none matches or when that reply has been deleted.
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            if (it->pathAndQuery.contains(part))
                return it->reply;
        }
        return nullptr;
    }

    QStringList requests() const
    {
        QStringList out;
        for (const Made& m : made)
            out << QString::fromLatin1(m.method) + u' ' + m.pathAndQuery;
        return out;
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override
    {
        // The real request goes out first, and the note is taken before the caller gets the reply,
        // so made keeps the order of the calls. The time limit is read from the request, as the
        // caller set it.
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        const QUrl url = request.url();
        // Any operation but POST is noted as GET, which is enough for the two kinds these tests
        // expect.
        made.append({op == PostOperation ? QByteArray("POST") : QByteArray("GET"),
                     url.path() + (url.hasQuery() ? QStringLiteral("?") + url.query() : QString()),
                     request.transferTimeout(), reply});
        return reply;
    }
};

QString directionName(tickora::market::Direction direction)
{
    switch (direction) {
    case tickora::market::Direction::Rise:
        return QStringLiteral("rise");
    case tickora::market::Direction::Fall:
        return QStringLiteral("fall");
    case tickora::market::Direction::Flat:
        break;
    }
    return QStringLiteral("flat");
}

QString openness(bool votingOpen)
{
    return votingOpen ? QStringLiteral("open") : QStringLiteral("closed");
}

// A session on its own network manager, with every signal it sends noted
// as one line of text: its name, then its arguments joined by "|".
struct Session {
    // The order of the first three members matters: each is built on the one before it, and they
    // are destroyed in reverse, so the session is gone before its client and the client before its
    // network manager.
    NotingNetwork network;
    tickora::market::ServiceClient client{&network};
    QuoteSession session{client};
    QStringList events;

    Session()
    {
        // The session is both sender and context, so the connections end with it. The lambdas hold
        // this, so a Session has to stay where it was built.
        QuoteSession* s = &session;
        QObject::connect(s, &QuoteSession::companyChanged, s, [this](const Company& company) {
            events << QStringLiteral("companyChanged ") + company.code;
        });
        // A quote without an update time leaves the last field empty, so its line ends in a bar
        // after the direction.
        QObject::connect(s, &QuoteSession::quoteArrived, s, [this](const QuoteDisplay& shown) {
            events << QStringLiteral("quoteArrived ") + shown.price + u'|' + shown.change + u'|' +
                          directionName(shown.direction) + u'|' + shown.updated;
        });
        QObject::connect(s, &QuoteSession::quoteFailed, s, [this](const QString& reason) {
            events << QStringLiteral("quoteFailed ") + reason;
        });
        QObject::connect(s, &QuoteSession::refreshArrived, s, [this](const QuoteDisplay& shown) {
            events << QStringLiteral("refreshArrived ") + shown.price;
        });
        QObject::connect(s, &QuoteSession::refreshFailed, s, [this](const QString& reason) {
            events << QStringLiteral("refreshFailed ") + reason;
        });
        QObject::connect(s, &QuoteSession::voteSummaryArrived, s,
                         [this](const QString& result, const QString& count, bool open) {
                             events << QStringLiteral("voteSummaryArrived ") + result + u'|' +
                                           count + u'|' + openness(open);
                         });
        QObject::connect(
            s, &QuoteSession::voteSummaryFailed, s, [this](const QString& reason, bool open) {
                events << QStringLiteral("voteSummaryFailed ") + reason + u'|' + openness(open);
            });
        QObject::connect(s, &QuoteSession::voteSending, s,
                         [this] { events << QStringLiteral("voteSending"); });
        QObject::connect(s, &QuoteSession::voteSent, s,
                         [this] { events << QStringLiteral("voteSent"); });
        QObject::connect(
            s, &QuoteSession::voteSendFailed, s, [this](const QString& reason, bool open) {
                events << QStringLiteral("voteSendFailed ") + reason + u'|' + openness(open);
            });
    }

    // The events named `name`, their arguments only.
    QStringList named(const QString& name) const
    {
        QStringList out;
        // The blank after the name keeps a name from matching a longer one that starts with it. An
        // event without arguments has no blank and is given as an empty string, so size() still
        // counts it.
        const QString prefix = name + u' ';
        for (const QString& event : events) {
            if (event == name)
                out << QString();
            else if (event.startsWith(prefix))
                out << event.mid(prefix.size());
        }
        return out;
    }
};

Company company(const QString& code, const QString& name = QStringLiteral("アオバ"))
{
    Company c;
    c.code = code;
    c.name = name;
    return c;
}

// Waits for `reply` to finish; the session's own handler has run by then,
// since it was connected first.
bool finishes(QNetworkReply* reply, const std::function<void()>& answer)
{
    // No request matched, or its reply is already gone: there is nothing to wait for, so the
    // caller's check fails at once.
    if (!reply)
        return false;
    // The spy has to listen before answer() lets the server reply, or a quick finish could be
    // missed. The reply must not have finished earlier, since wait() needs a new signal.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    answer();
    return finished.wait(kWaitMs);
}

} // namespace

// One server serves all tests and gets its default answers again before each of them, while every
// test makes its own Session. A test that needs other answers puts its own route over the default.
class TestQuoteSession : public QObject {
    Q_OBJECT

    tickora::test::RoutedServer m_server;

    // Holds every GET to `path`, by the value of its query item `key`.
    void hold(const QByteArray& path, const QString& key, std::map<QString, HttpResponder>& held)
    {
        // The route in force is kept for the other methods, so votes are still answered while the
        // GETs wait.
        const auto answer = m_server.routeOf(path);
        // held is taken by reference and has to live as long as requests can reach this route; the
        // tests declare it before their Session, so the session goes first.
        m_server.route(path, [&held, key, answer](const HttpRequest& req, HttpResponder& r) {
            // emplace() keeps the first responder for a key, so a second GET for the same value is
            // not stored and nothing answers it.
            if (req.method == "GET")
                held.emplace(req.query.queryItemValue(key), r);
            else
                answer(req, r);
        });
    }

private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init()
    {
        m_server.reset();
        m_server.serve(kQuotePath, 200,
                       "{\"price\": 2850, \"prev\": 2800, \"updatedAt\": \"2024-05-31 15:00\"}");
        // One path serves both: a POST is a vote, a GET asks for the summary.
        m_server.route(kVotePath, [](const HttpRequest& req, HttpResponder& r) {
            r.respond(200, req.method == "POST" ? QByteArray("{\"ok\": true}") : kSummary);
        });
    }

    void showReportsTheQuoteAndTheSummary()
    {
        Session s;
        s.session.show(company("1001"));
        // No event loop has run yet, so companyChanged is sent from within show() and no reply can
        // be in.
        QCOMPARE(s.events, QStringList{"companyChanged 1001"});
        QCOMPARE(s.session.company()->code, QStringLiteral("1001"));
        QCOMPARE(s.session.code(), QStringLiteral("1001"));
        QVERIFY(s.session.isQuotePending());
        // The summary is asked for first, then the quote, each with the
        // service client's own time limit.
        QCOMPARE(s.network.requests(),
                 QStringList({"GET /api/stock-vote?code=1001", "GET /api/quote?symbol=1001.T"}));
        QCOMPARE(s.network.made[0].transferTimeoutMs, tickora::market::kTransferTimeoutMs);
        QCOMPARE(s.network.made[1].transferTimeoutMs, tickora::market::kTransferTimeoutMs);

        // The two replies may come in either order, so the count is awaited and each event is then
        // looked up by name.
        QTRY_COMPARE(s.events.size(), 3);
        // 2850 - 2800 = 50, and 50 / 2800 is 1.786 %, shown with two decimals.
        QCOMPARE(s.named("quoteArrived"),
                 QStringList{"2,850|前日比 +50（+1.79%）|rise|更新: 2024-05-31 15:00"});
        QCOMPARE(s.named("voteSummaryArrived"), QStringList{kSummaryShown + "|open"});
        QVERIFY(!s.session.isQuotePending());
        QCOMPARE(m_server.requestsTo(kQuotePath).at(0).header("Accept"),
                 QByteArray("application/json"));
    }

    void quoteFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason"); // empty: any text
        QTest::newRow("HTTP 500") << 500 << QByteArray("oops") << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString();
        QTest::newRow("empty body") << 200 << QByteArray() << QString();
        // Good JSON but no object, so the format is at fault; the next row is an object without a
        // price and gets a different text.
        QTest::newRow("array") << 200 << QByteArray("[1, 2]") << tickora::market::kQuoteFormatError;
        QTest::newRow("no price") << 200 << QByteArray("{\"ok\": false, \"error\": \"x\"}")
                                  << tickora::market::kQuoteNoPriceError;
    }
    void quoteFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        m_server.serve(kQuotePath, status, body);
        Session s;
        s.session.show(company("1001"));
        QTRY_COMPARE(s.named("quoteFailed").size(), 1);
        const QString reported = s.named("quoteFailed").at(0);
        QVERIFY(!reported.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(reported, reason);
        QVERIFY(s.named("quoteArrived").isEmpty());
        // A failure ends the wait just as an answer does.
        QVERIFY(!s.session.isQuotePending());
        QVERIFY(s.session.company()); // the company stays on show
    }

    void summaryFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason"); // empty: any text
        QTest::newRow("HTTP 500") << 500 << QByteArray("oops") << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString();
        QTest::newRow("array") << 200 << QByteArray("[]") << tickora::market::kVoteFormatError;
    }
    void summaryFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        m_server.serve(kVotePath, status, body);
        Session s;
        s.session.show(company("1001"));
        QTRY_COMPARE(s.named("voteSummaryFailed").size(), 1);
        const QString reported = s.named("voteSummaryFailed").at(0);
        // A failed summary leaves voting open for the company on show.
        QVERIFY2(reported.endsWith(QStringLiteral("|open")), qPrintable(reported));
        // Takes off the five characters of the openness field and its bar, which leaves the reason
        // alone.
        const QString text = reported.chopped(5);
        QVERIFY(!text.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(text, reason);
        QVERIFY(s.named("voteSummaryArrived").isEmpty());
    }

    void aLateQuoteOfAnEarlierShowIsDropped()
    {
        std::map<QString, HttpResponder> held;
        hold(kQuotePath, QStringLiteral("symbol"), held);
        Session s;
        s.session.show(company("1001"));
        // The request must have reached the held route before the next line replaces it, or 1001
        // would get the quick answer meant for 1002.
        QTRY_COMPARE(held.count(QStringLiteral("1001.T")), size_t(1));
        m_server.serve(kQuotePath, 200, "{\"price\": 500, \"prev\": 510}");
        s.session.show(company("1002", QStringLiteral("ミドリ")));
        QTRY_COMPARE(s.named("quoteArrived").size(), 1);
        QVERIFY(!s.session.isQuotePending());

        // The old request was left running, so its answer really arrives, after the newer quote.
        // 9999 against 1 could not be mistaken for the 500 on show.
        QVERIFY(finishes(s.network.replyFor(QStringLiteral("symbol=1001.T")), [&] {
            held.at(QStringLiteral("1001.T")).respond(200, "{\"price\": 9999, \"prev\": 1}");
        }));
        // 500 - 510 = -10, and -10 / 510 is -1.96 %. The answer has no updatedAt, so the last
        // field is empty.
        QCOMPARE(s.named("quoteArrived"), QStringList{"500|前日比 -10（-1.96%）|fall|"});
        QVERIFY(s.named("quoteFailed").isEmpty());
        QCOMPARE(s.session.code(), QStringLiteral("1002"));
    }

    // Every reply for the company on show gives its values on, a search's
    // and a refresh's; an overtaken one and a failure give none.
    void readingsOfTheCompanyOnShow()
    {
        std::map<QString, HttpResponder> held;
        hold(kQuotePath, QStringLiteral("symbol"), held);
        Session s;
        // In these lines -1 stands for a value the reply did not give; no answer below holds a
        // real -1.
        QStringList readings;
        QObject::connect(
            &s.session, &tickora::market::QuoteSession::readingArrived,
            [&readings](const QString& code, const tickora::market::QuoteReading& reading) {
                readings << code + QLatin1Char(' ') + QString::number(reading.price.value_or(-1)) +
                                QLatin1Char('/') + QString::number(reading.prev.value_or(-1));
            });
        s.session.show(company("1001"));
        QTRY_COMPARE(held.count(QStringLiteral("1001.T")), size_t(1));
        m_server.serve(kQuotePath, 200, "{\"price\": 500, \"prev\": 510}");
        s.session.show(company("1002", QStringLiteral("ミドリ")));
        QTRY_COMPARE(readings, QStringList{"1002 500/510"});
        QVERIFY(finishes(s.network.replyFor(QStringLiteral("symbol=1001.T")), [&] {
            held.at(QStringLiteral("1001.T")).respond(200, "{\"price\": 9999, \"prev\": 1}");
        }));
        // A refresh without prev gives just what it carries: the 510 of the earlier quote is not
        // filled in, so the reading is 505/-1.
        m_server.serve(kQuotePath, 200, "{\"price\": 505}");
        QVERIFY(s.session.refresh());
        QTRY_COMPARE(readings, QStringList({"1002 500/510", "1002 505/-1"}));
        m_server.serve(kQuotePath, 503, "{}");
        QVERIFY(s.session.refresh());
        // Waiting for the failure makes sure that the 503 has been handled before the readings are
        // counted.
        QTRY_COMPARE(s.named("refreshFailed").size(), 1);
        QCOMPARE(readings.size(), 2);
    }

    void aLateQuoteDoesNotReportWhileTheNewestIsPending()
    {
        std::map<QString, HttpResponder> held;
        hold(kQuotePath, QStringLiteral("symbol"), held);
        Session s;
        s.session.show(company("1001"));
        // Both shows happen before any reply can be handled, so 1001 is overtaken while 1002 is
        // still waiting.
        s.session.show(company("1002"));
        QTRY_COMPARE(held.size(), size_t(2));
        QVERIFY(finishes(s.network.replyFor(QStringLiteral("symbol=1001.T")), [&] {
            held.at(QStringLiteral("1001.T")).respond(200, "{\"price\": 9999}");
        }));
        // The old reply must not end the wait either: the session stays pending until 1002 is
        // answered.
        QVERIFY(s.named("quoteArrived").isEmpty());
        QVERIFY(s.named("quoteFailed").isEmpty());
        QVERIFY(s.session.isQuotePending());

        // Without prev there is nothing to compare with, so the change is shown as dashes and the
        // direction is flat.
        held.at(QStringLiteral("1002.T")).respond(200, "{\"price\": 77}");
        QTRY_COMPARE(s.named("quoteArrived"), QStringList{"77|前日比 --（--）|flat|"});
        QVERIFY(!s.session.isQuotePending());
    }

    // A summary (or its failure) that arrives after another company has come
    // on show would put its figures under the other's name: it is dropped,
    // before and after that company's own summary.
    void onlyTheSummaryOfTheCompanyOnShowReports_data()
    {
        QTest::addColumn<bool>("lateBeforeOwn");
        QTest::addColumn<int>("lateStatus");
        QTest::newRow("late summary before the right one") << true << 200;
        QTest::newRow("late summary after the right one") << false << 200;
        QTest::newRow("late failure before the right one") << true << 500;
    }
    void onlyTheSummaryOfTheCompanyOnShowReports()
    {
        QFETCH(bool, lateBeforeOwn);
        QFETCH(int, lateStatus);
        std::map<QString, HttpResponder> held;
        hold(kVotePath, QStringLiteral("code"), held);
        Session s;
        s.session.show(company("1001"));
        QTRY_COMPARE(held.count(QStringLiteral("1001")), size_t(1));
        s.session.show(company("130a")); // shown, sent and compared upper-cased
        QTRY_COMPARE(held.count(QStringLiteral("130A")), size_t(1));
        // A failed QVERIFY in here returns from the lambda only; the failure is recorded, but the
        // test goes on. The 70, 30 and 9 differ from kSummary, so figures from the wrong company
        // would show.
        const auto late = [&] {
            QVERIFY(finishes(s.network.replyFor(QStringLiteral("code=1001")), [&] {
                held.at(QStringLiteral("1001"))
                    .respond(lateStatus, "{\"buy_pct\": 70, \"sell_pct\": 30, \"total\": 9}");
            }));
        };
        if (lateBeforeOwn) {
            late();
            QVERIFY(s.named("voteSummaryArrived").isEmpty());
            QVERIFY(s.named("voteSummaryFailed").isEmpty());
        }
        held.at(QStringLiteral("130A")).respond(200, kSummary);
        QTRY_COMPARE(s.named("voteSummaryArrived"), QStringList{kSummaryShown + "|open"});
        if (!lateBeforeOwn)
            late();
        // Still the same single line: a late summary may neither replace nor repeat the right one.
        QCOMPARE(s.named("voteSummaryArrived"), QStringList{kSummaryShown + "|open"});
        QVERIFY(s.named("voteSummaryFailed").isEmpty());
    }

    // The service is back after an outage: the first good refresh of the
    // company on show reports as its quote (the failure text goes) and asks
    // for the failed summary once; later refreshes are quiet again.
    void aGoodRefreshAfterAFailureHeals()
    {
        // Both services are down, so the session has two failures to heal, the quote's and the
        // summary's.
        m_server.serve(kQuotePath, 503, "{}");
        m_server.serve(kVotePath, 503, "{}");
        Session s;
        s.session.show(company("1001"));
        QTRY_COMPARE(s.named("quoteFailed").size(), 1);
        QTRY_COMPARE(s.named("voteSummaryFailed").size(), 1);
        QVERIFY(s.session.refresh()); // still down: a refresh failure only
        QTRY_COMPARE(s.named("refreshFailed").size(), 1);
        // Counted after the failed refresh has ended, so the check below sees just the summary
        // that the first good refresh asks for.
        const int summariesAsked = m_server.requestCount(kVotePath);

        m_server.serve(kQuotePath, 200, "{\"price\": 1200, \"prev\": 1100}");
        m_server.serve(kVotePath, 200, kSummary);
        QVERIFY(s.session.refresh());
        QTRY_COMPARE(s.named("quoteArrived").size(), 1);
        QVERIFY(s.named("refreshArrived").isEmpty());
        QTRY_COMPARE(s.named("voteSummaryArrived"), QStringList{kSummaryShown + "|open"});
        QCOMPARE(m_server.requestCount(kVotePath), summariesAsked + 1);

        // With the quote and the summary both healed, a refresh sends refreshArrived again and
        // leaves the vote service alone.
        QVERIFY(s.session.refresh());
        QTRY_COMPARE(s.named("refreshArrived").size(), 1);
        QCOMPARE(s.named("quoteArrived").size(), 1);
        QCOMPARE(m_server.requestCount(kVotePath), summariesAsked + 1);
    }

    // The three bodies all come with status 200: an answer need not be JSON, or have any content
    // at all, to count as accepted.
    void aVoteIsSentThenTheSummaryRefreshed_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("ok true") << QByteArray("{\"ok\": true}");
        QTest::newRow("plain text") << QByteArray("OK");
        QTest::newRow("empty") << QByteArray();
    }
    void aVoteIsSentThenTheSummaryRefreshed()
    {
        QFETCH(QByteArray, answer);
        m_server.route(kVotePath, [answer](const HttpRequest& req, HttpResponder& r) {
            if (req.method == "POST")
                r.respond(200, answer, "text/plain");
            else
                r.respond(200, kSummary);
        });
        Session s;
        s.session.show(company("1001"));
        // Both replies to show() must be in before the events are cleared, or a late one would
        // land among those of the vote.
        QTRY_COMPARE(s.named("voteSummaryArrived").size(), 1);
        QTRY_COMPARE(s.named("quoteArrived").size(), 1);
        s.events.clear();
        const qsizetype before = s.network.made.size();

        s.session.sendVote(tickora::market::kVoteBuy);
        // voteSending is sent from within sendVote(), before any answer.
        QCOMPARE(s.events, QStringList{"voteSending"});
        QTRY_COMPARE(s.events.size(), 3);
        QCOMPARE(s.events, QStringList({"voteSending", "voteSent",
                                        "voteSummaryArrived " + kSummaryShown + "|open"}));
        QCOMPARE(s.network.requests().mid(before),
                 QStringList({"POST /api/stock-vote", "GET /api/stock-vote?code=1001"}));
        // Index 0 is the summary asked for by show(), 1 the vote and 2 the summary after it.
        const HttpRequest post = m_server.requestsTo(kVotePath).at(1);
        QCOMPARE(post.method, QByteArray("POST"));
        // The body is compared byte for byte, blanks included.
        QCOMPARE(post.body, QByteArray("{\"code\": \"1001\", \"vote\": \"buy\"}"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(post.header("Accept"), QByteArray("application/json"));
    }

    void aRefusedVote_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        // 300 characters of three bytes each in UTF-8. The reason keeps 160 of them, so the cut
        // counts characters; one by bytes would keep fewer and might split one.
        const QByteArray long300 = QString(300, QChar(0x58EB)).toUtf8();
        QTest::newRow("500 with 300 characters") << 500 << long300 << QString(160, QChar(0x58EB));
        QTest::newRow("ok false with a message")
            << 200 << QByteArray("{\"ok\": false, \"message\": \"締切です\"}")
            << QStringLiteral("締切です");
        // An empty error text is as good as none, so the fixed refusal text takes its place.
        QTest::newRow("ok false with nothing")
            << 200 << QByteArray("{\"ok\": false, \"error\": \"\"}")
            << tickora::market::kVoteRefusedText;
    }
    void aRefusedVote()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        m_server.route(kVotePath, [status, answer](const HttpRequest& req, HttpResponder& r) {
            if (req.method == "POST")
                r.respond(status, answer, "text/plain");
            else
                r.respond(200, kSummary);
        });
        Session s;
        s.session.show(company("1001"));
        QTRY_COMPARE(s.named("voteSummaryArrived").size(), 1);
        s.events.clear();
        s.session.sendVote(tickora::market::kVoteSell);
        QTRY_COMPARE(s.events.size(), 2);
        QCOMPARE(s.events, QStringList({"voteSending", "voteSendFailed " + reason + "|open"}));
        // No summary is asked for after a refusal.
        QCOMPARE(s.network.requests().last(), QStringLiteral("POST /api/stock-vote"));
    }

    void votesThatAreNeverSent_data()
    {
        QTest::addColumn<QString>("code"); // "-": no company on show
        QTest::addColumn<QString>("vote");
        QTest::newRow("no company") << "-" << tickora::market::kVoteBuy;
        QTest::newRow("a company without code") << "" << tickora::market::kVoteBuy;
        QTest::newRow("neither buy nor sell") << "1001" << QStringLiteral("hold");
        // The vote has to match exactly; its case is not folded as it is for company codes.
        QTest::newRow("upper-case vote") << "1001" << QStringLiteral("BUY");
        QTest::newRow("empty vote") << "1001" << QString();
    }
    void votesThatAreNeverSent()
    {
        QFETCH(QString, code);
        QFETCH(QString, vote);
        Session s;
        if (code != QLatin1String("-"))
            s.session.show(company(code));
        // Taken after show(), so the requests of the show do not count; sendVote() may add none to
        // them.
        const QStringList before = s.network.requests();
        s.session.sendVote(vote);
        // A vote goes out at once or not at all.
        QCOMPARE(s.network.requests(), before);
        QVERIFY(s.named("voteSending").isEmpty());
    }

    void aCompanyWithoutCodeAsksForNoSummary()
    {
        Session s;
        s.session.show(company(QString(), QStringLiteral("コードナシ")));
        // An empty code still asks for a quote, as the symbol is the code with .T after it, but a
        // summary needs a code.
        QCOMPARE(s.network.requests(), QStringList{"GET /api/quote?symbol=.T"});
        // Letting the quote's round trip end gives a stray summary request the time to show
        // itself.
        QTRY_VERIFY(!s.session.isQuotePending());
        QCOMPARE(s.session.code(), QString());
        QVERIFY(s.named("voteSummaryArrived").isEmpty());
        QVERIFY(s.named("voteSummaryFailed").isEmpty());
        // This session's own requests are the ones to count: a request of
        // an earlier test may still reach the server after its reset.
        QCOMPARE(s.network.requests(), QStringList{"GET /api/quote?symbol=.T"});
    }

    void hungRequestsEndAtTheirLimits_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("reason"); // empty: any text
        // A zero leaves that limit at the client's own, so each row has just one short limit, and
        // a request that ends within the 5 s below was ended by the one under test.
        QTest::newRow("silence") << 300 << 0 << QString();
        QTest::newRow("deadline") << 0 << 300 << tickora::market::kReplyDeadlineText;
    }
    void hungRequestsEndAtTheirLimits()
    {
        QFETCH(int, timeoutMs);
        QFETCH(int, deadlineMs);
        QFETCH(QString, reason);
        // Takes the request and never responds, so only a limit on the client's side can end it.
        const auto never = [](const HttpRequest&, HttpResponder&) {};
        m_server.route(kQuotePath, never);
        m_server.route(kVotePath, never);
        Session s;
        // The limits must be set before show(), as the time limit goes into each request when it
        // is made.
        s.client.setLimits(timeoutMs, deadlineMs);
        s.session.show(company("1001"));
        for (const NotingNetwork::Made& made : s.network.made)
            QCOMPARE(made.transferTimeoutMs,
                     timeoutMs > 0 ? timeoutMs : tickora::market::kTransferTimeoutMs);
        // Far below the service client's own limits of 30 and 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!s.session.isQuotePending(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(s.named("voteSummaryFailed").size(), 1, 5000);
        QCOMPARE(s.named("quoteFailed").size(), 1);
        QVERIFY(!s.named("quoteFailed").at(0).isEmpty());
        if (!reason.isEmpty()) {
            QCOMPARE(s.named("quoteFailed").at(0), reason);
            QCOMPARE(s.named("voteSummaryFailed").at(0), reason + "|open");
        }

        // Zero gives the service client's own limits back.
        s.client.setLimits(0, 0);
        // A new show is needed to see the change, since requests already made keep their limit.
        s.session.show(company("1002"));
        QCOMPARE(s.network.made.last().transferTimeoutMs, tickora::market::kTransferTimeoutMs);
    }
};

// An application object without a GUI is made, since the network requests and the waits here need
// an event loop.
QTEST_GUILESS_MAIN(TestQuoteSession)
#include "tst_quote_session.moc"
