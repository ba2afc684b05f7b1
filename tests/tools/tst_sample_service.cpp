/*
 * Tests the sample service from both sides: as an object living in the test process with a clock
 * the tests set, and as the built program run in a process of its own. A company master written
 * once is loaded anew into a fresh service before every test function and data row, so votes and
 * failure switches do not carry over. Requests go over real loopback HTTP and come back as a plain
 * record of status, type, body and parsed JSON. Time-dependent checks move the shared clock first
 * and ask afterwards, since the service reads it through a callback. The program's own tests learn
 * its port from the first line it prints, and so must read that line before any request.
 */
#include "sample_service.h"
#include "tls_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using tickora::company::CompanyMaster;
using tickora::sample::SampleService;

namespace {

// How the program's lines end on its standard output and error, which are
// text there: CR LF on Windows.
#ifdef Q_OS_WIN
constexpr char kNewline[] = "\r\n";
#else
// Used where a whole line of the program is compared, both the PORT line and the log lines; a bare
// "\n" in those checks would fail on Windows.
constexpr char kNewline[] = "\n";
#endif

// 7203 by code, 130A through its own (lower-case) symbol, 6758 written as
// a JSON integer, and a record without a code.
const QByteArray kMaster = R"([
  {"code": "7203", "name": "トヨタ自動車", "aliases": ["トヨタ"]},
  {"code": "130A", "name": "ベリテ", "symbol": "130a.t"},
  {"code": 6758, "name": "ソニーグループ"},
  {"name": "コードなし商事"}
])";

// A fixed offset of 9 * 3600 = 32400 seconds rather than a named zone, so the moment is the same
// whatever the machine's local zone and needs no time zone database.
QDateTime jstTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(9 * 3600));
}

// What came back from one request. A status still at 0 means no HTTP answer arrived in time, so
// comparing it with any expected code fails the test.
struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QJsonValue json; // undefined when the body is not JSON

    // Gives an empty object when the body was an array or not JSON; members looked up in it are
    // then undefined, and a check on them fails instead of crashing.
    QJsonObject object() const { return json.toObject(); }
};

// Reads a figure sent either as a JSON number or as text, so 92 and "92" both give 92. Anything
// else becomes NaN, which fails every range check because comparisons with NaN are false.
double number(const QJsonValue& value)
{
    if (value.isString()) {
        bool ok = false;
        const double n = value.toString().toDouble(&ok);
        return ok ? n : std::nan("");
    }
    return value.isDouble() ? value.toDouble() : std::nan("");
}

// The time member of a notice, under whichever name it carries.
QString newsTime(const QJsonObject& item)
{
    // The first name present wins, and the later ones are not looked at even if its value is not
    // text; the result is then empty, as it is for an item with none of the three.
    for (const char* name : {"published_at", "publishedAt", "time"}) {
        if (item.contains(QLatin1String(name)))
            return item.value(QLatin1String(name)).toString();
    }
    return {};
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so every row starts from the same clock and an unused service.
class TestSampleService : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set once before the first test; init loads it for the service in this process, and the tests
    // of the executable pass the same file with --master.
    QString masterPath;
    std::unique_ptr<SampleService> service;
    std::unique_ptr<QNetworkAccessManager> network;
    // The service's idea of the present. Change it before sending a request; it stays changed for
    // the rest of the test, until init sets it back.
    QDateTime now;

    // Sends one request and waits for its answer. The body is sent with POST alone and ignored for
    // other methods; without a base, the request goes to the service in this process.
    Answer fetch(const QByteArray& method, const QString& target, const QByteArray& body = {},
                 const QUrl& base = {})
    {
        // The target is appended as text, so it must begin with a slash and may carry its query:
        // "/api/quote?symbol=7203.T" goes in as one piece.
        const QUrl origin = base.isEmpty() ? service->baseUrl() : base;
        QNetworkRequest request(QUrl(origin.toString() + target));
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = nullptr;
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            reply = network->post(request, body);
        } else {
            reply = network->sendCustomRequest(request, method);
        }
        Answer answer;
        // qWaitFor keeps the event loop running, which the reply needs to make progress; a plain
        // sleep would never see it finish. After ten seconds the empty answer goes back, and the
        // reply stays with the network manager, its parent.
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
            return answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        // Deferred deletion, as Qt advises for replies; the body has been copied into the answer
        // by then.
        reply->deleteLater();
        // Parsed whatever the status, because refusals carry a JSON body that the tests look at
        // too. HTML pages fail to parse and leave the value undefined.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
        if (error.error == QJsonParseError::NoError)
            answer.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        return answer;
    }

    Answer get(const QString& target) { return fetch("GET", target); }

    // Fetches a feed's items. A failed request and a feed with no items look the same here, so
    // callers check for emptiness before relying on a comparison.
    QJsonArray feed(const QString& target)
    {
        const Answer answer = get(target);
        // Compared as JSON values: the member must be the boolean true, and neither 1 nor the text
        // "true" would pass.
        if (answer.status != 200 || answer.object().value(QLatin1String("ok")) != QJsonValue(true))
            return {};
        return answer.object().value(QLatin1String("items")).toArray();
    }

    // Moves the shared clock and leaves it there, so later requests in the same test are answered
    // for this moment too.
    QJsonObject quoteAt(const QDateTime& moment, const QString& symbol = QStringLiteral("7203.T"))
    {
        now = moment;
        return get(QStringLiteral("/api/quote?symbol=") + symbol).object();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        masterPath = dir.filePath(QStringLiteral("companies.json"));
        // The file is closed, and its content flushed, when it goes out of scope at the end of
        // this method; the first init comes after that and reads the whole master.
        QFile file(masterPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kMaster);
    }

    // Builds the service anew. The order matters: the clock is in place before the service
    // listens, so no request can be answered by another clock.
    void init()
    {
        QString error;
        std::optional<CompanyMaster> master = CompanyMaster::load(masterPath, &error);
        QVERIFY2(master, qPrintable(error));
        service = std::make_unique<SampleService>(std::move(*master));
        now = jstTime(2026, 12, 16, 10, 15, 30); // a Wednesday, mid-morning
        // Captures the test object and reads its member at each call, so a plain assignment to the
        // member is enough to move the service's time.
        service->setClock([this] { return now; });
        // Port 0 asks for any free port, which lets test runs go side by side; requests find the
        // real one through the service's base URL.
        QVERIFY2(service->listen(0), qPrintable(service->errorString()));
        network = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // The client goes first, so its connections and any unfinished replies are gone before the
        // service they talk to.
        network.reset();
        service.reset();
    }

    // One way of naming a company per row, with the code expected back in the master's spelling.
    // The 130A row matches a record whose stored symbol is "130a.t", so letter case is ignored on
    // both sides.
    void quoteForEveryCompany_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("code");
        QTest::newRow("code with .T") << "7203.T"
                                      << "7203";
        QTest::newRow("lower-case symbol") << "7203.t"
                                           << "7203";
        QTest::newRow("record's own symbol") << "130A.T"
                                             << "130A";
        QTest::newRow("integer code") << "6758.T"
                                      << "6758";
    }

    // Prices are generated, so the test checks their range and how the members agree with each
    // other rather than fixed values.
    void quoteForEveryCompany()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, code);
        const Answer answer = get(QStringLiteral("/api/quote?symbol=") + symbol);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.contentType.startsWith("application/json"));
        const QJsonObject q = answer.object();
        QCOMPARE(q.value(QLatin1String("code")).toString(), code);
        const double price = q.value(QLatin1String("price")).toDouble();
        const double prev = q.value(QLatin1String("prev")).toDouble();
        const double change = q.value(QLatin1String("change")).toDouble();
        const double pct = q.value(QLatin1String("changePct")).toDouble();
        QVERIFY(price > 10 && price < 100000);
        QVERIFY(prev > 10 && prev < 100000);
        // Less than a quarter away from the previous close: with a close of 1000, the price must
        // lie strictly between 750 and 1250.
        QVERIFY(std::abs(price / prev - 1) < 0.25);
        // The change is rounded to one decimal. For a price of 2358 and a close of 2374.5, -16.5
        // times 10 is -165, which rounds to itself and gives -16.5.
        QCOMPARE(change, std::round((price - prev) * 10) / 10);
        // The percentage comes from the rounded change, not from the raw prices: -16.5 / 2374.5 *
        // 10000 is about -69.49, rounded to -69, giving -0.69. Working from another difference
        // could shift the last digit.
        QCOMPARE(pct, std::round(change / prev * 10000) / 100);
        // The clock stands at 10:15:30, and the seconds are dropped.
        QCOMPARE(q.value(QLatin1String("updatedAt")).toString(),
                 QStringLiteral("2026-12-16 10:15"));
        // The same moment gives the same quote.
        QCOMPARE(get(QStringLiteral("/api/quote?symbol=") + symbol).body, answer.body);
    }

    // Each row gives a moment and the last trading minute at or before it: the moment itself
    // during a session, otherwise the end of the latest session.
    void quoteFollowsTradingHours_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("updatedAt");
        // The opening minute already belongs to the session, so 9:00 gives 9:00 and not the
        // previous close.
        QTest::newRow("opening") << jstTime(2026, 12, 16, 9, 0) << "2026-12-16 09:00";
        QTest::newRow("before the opening") << jstTime(2026, 12, 16, 8, 30) << "2026-12-15 15:30";
        QTest::newRow("lunch break") << jstTime(2026, 12, 16, 12, 0) << "2026-12-16 11:30";
        // Cut to the minute and not rounded: 14:07:59 must not become 14:08.
        QTest::newRow("afternoon") << jstTime(2026, 12, 16, 14, 7, 59) << "2026-12-16 14:07";
        QTest::newRow("after the close") << jstTime(2026, 12, 16, 20, 0) << "2026-12-16 15:30";
        QTest::newRow("Saturday") << jstTime(2026, 12, 19, 10, 0) << "2026-12-18 15:30";
        QTest::newRow("Monday before opening") << jstTime(2026, 12, 21, 7, 0) << "2026-12-18 15:30";
        // 2 January 2027 is a Saturday, and both 31 December and 1 January are passed over
        // although they are a Thursday and a Friday, so the last close is that of 30 December.
        QTest::newRow("New Year") << jstTime(2027, 1, 2, 10, 0) << "2026-12-30 15:30";
        // 01:15 UTC is 10:15 nine hours ahead. The service must convert the moment it is given and
        // not take its hour and minute as they stand.
        QTest::newRow("in UTC") << QDateTime(QDate(2026, 12, 16), QTime(1, 15), QTimeZone::utc())
                                << "2026-12-16 10:15";
    }

    void quoteFollowsTradingHours()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, updatedAt);
        QCOMPARE(quoteAt(moment).value(QLatin1String("updatedAt")).toString(), updatedAt);
    }

    void pricesMoveThroughTheDayAndCarryOver()
    {
        // Sixteen samples, ten minutes apart from 9:00 to 11:30. The set keeps distinct prices, so
        // five of them show movement while still allowing repeats.
        QSet<double> prices;
        for (int minute = 0; minute <= 150; minute += 10)
            prices.insert(quoteAt(jstTime(2026, 12, 16, 9, 0).addSecs(60 * minute))
                              .value(QLatin1String("price"))
                              .toDouble());
        QVERIFY2(prices.size() >= 5, "the price hardly moves during the morning");

        // Today's last price is tomorrow's previous close, and stands
        // until tomorrow's opening.
        const QJsonObject evening = quoteAt(jstTime(2026, 12, 16, 18, 0));
        // At 8:00 the next session has not begun, so the price must still be the one of the
        // evening before; two hours later that same figure must have become the previous close.
        const QJsonObject nextMorning = quoteAt(jstTime(2026, 12, 17, 8, 0));
        const QJsonObject nextDay = quoteAt(jstTime(2026, 12, 17, 10, 0));
        QCOMPARE(nextMorning.value(QLatin1String("price")), evening.value(QLatin1String("price")));
        QCOMPARE(nextDay.value(QLatin1String("prev")), evening.value(QLatin1String("price")));
    }

    // A missing or empty parameter is a bad request, 400; a symbol that is given but matches no
    // company is 404.
    void quoteErrors_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown symbol") << "/api/quote?symbol=9999.T" << 404;
        // Quotes want the full symbol with its suffix, unlike the vote addresses, which take the
        // bare code.
        QTest::newRow("code without suffix") << "/api/quote?symbol=7203" << 404;
        // Guards against building a symbol for the record without a code: a blank code with the
        // suffix added would be exactly ".T".
        QTest::newRow("record without code") << "/api/quote?symbol=.T" << 404;
        QTest::newRow("no symbol") << "/api/quote" << 400;
        QTest::newRow("empty symbol") << "/api/quote?symbol=" << 400;
    }

    void quoteErrors()
    {
        QFETCH(QString, target);
        QFETCH(int, status);
        const Answer answer = get(target);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.object().value(QLatin1String("ok")), QJsonValue(false));
        QVERIFY(!answer.object().value(QLatin1String("error")).toString().isEmpty());
    }

    // Counts are compared with those read at the start, not with fixed numbers, since the service
    // begins with votes of its own.
    void votesChangeTheSummary()
    {
        const QJsonObject before = get(QStringLiteral("/api/stock-vote?code=7203")).object();
        QCOMPARE(before.value(QLatin1String("code")).toString(), QStringLiteral("7203"));
        const double buyBefore = before.value(QLatin1String("buy_pct")).toDouble();
        const qint64 totalBefore = before.value(QLatin1String("total")).toInteger();
        QVERIFY(totalBefore > 0);
        // QCOMPARE allows a tiny relative difference between doubles, so percentages with decimals
        // may still add up to 100 here.
        QCOMPARE(buyBefore + before.value(QLatin1String("sell_pct")).toDouble(), 100.0);

        for (int i = 0; i < 5; ++i) {
            const Answer vote = fetch("POST", QStringLiteral("/api/stock-vote"),
                                      R"({"code": "7203", "vote": "buy"})");
            QCOMPARE(vote.status, 200);
            // The whole body is compared, so one more member beside "ok" would fail as well.
            QCOMPARE(vote.json, QJsonValue(QJsonObject{{"ok", true}}));
        }
        const QJsonObject afterBuys = get(QStringLiteral("/api/stock-vote?code=7203")).object();
        QCOMPARE(afterBuys.value(QLatin1String("total")).toInteger(), totalBefore + 5);
        // Five buys must show in the percentage. With 60 buys out of 100, say, 65 out of 105 is
        // about 61.9, above the 60 before.
        QVERIFY(afterBuys.value(QLatin1String("buy_pct")).toDouble() > buyBefore);

        QCOMPARE(
            fetch("POST", QStringLiteral("/api/stock-vote"), R"({"code":"7203","vote":"sell"})")
                .status,
            200);
        const QJsonObject afterSell = get(QStringLiteral("/api/stock-vote?code=7203")).object();
        QCOMPARE(afterSell.value(QLatin1String("total")).toInteger(), totalBefore + 6);
        // Equality is allowed: a single sell moves the share so little that a rounded percentage
        // may stay where it was.
        QVERIFY(afterSell.value(QLatin1String("buy_pct")).toDouble() <=
                afterBuys.value(QLatin1String("buy_pct")).toDouble());

        // Codes are matched without regard to letter case, and other
        // companies keep their own counts.
        const qint64 otherBefore =
            get(QStringLiteral("/api/stock-vote?code=130a")).object().value("total").toInteger();
        // Voted in lower case and read back in upper case; both must reach one count, reported
        // under the master's spelling.
        QCOMPARE(fetch("POST", QStringLiteral("/api/stock-vote"), R"({"code":"130a","vote":"buy"})")
                     .status,
                 200);
        const QJsonObject other = get(QStringLiteral("/api/stock-vote?code=130A")).object();
        QCOMPARE(other.value(QLatin1String("code")).toString(), QStringLiteral("130A"));
        QCOMPARE(other.value(QLatin1String("total")).toInteger(), otherBefore + 1);
        // Compares the entire summary with the one taken before the other company's vote, so
        // neither the total nor the percentages may have moved.
        QCOMPARE(get(QStringLiteral("/api/stock-vote?code=7203")).object(), afterSell);
    }

    // Each row spoils the request in one way. An unknown code is 400 here, although asking for its
    // summary gives 404, and the vote must be in lower case while the code may be in either.
    void badVotesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("code=7203&vote=buy");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray(R"(["7203", "buy"])");
        QTest::newRow("no code") << QByteArray(R"({"vote": "buy"})");
        QTest::newRow("empty code") << QByteArray(R"({"code": "", "vote": "buy"})");
        QTest::newRow("unknown code") << QByteArray(R"({"code": "9999", "vote": "buy"})");
        QTest::newRow("no vote") << QByteArray(R"({"code": "7203"})");
        QTest::newRow("other vote") << QByteArray(R"({"code": "7203", "vote": "hold"})");
        QTest::newRow("upper-case vote") << QByteArray(R"({"code": "7203", "vote": "BUY"})");
    }

    void badVotesAreRefused()
    {
        QFETCH(QByteArray, body);
        // Read before the refused vote and compared at the end, so a request that is answered with
        // 400 but counted all the same is caught.
        const QJsonObject before = get(QStringLiteral("/api/stock-vote?code=7203")).object();
        const Answer answer = fetch("POST", QStringLiteral("/api/stock-vote"), body);
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.object().value(QLatin1String("ok")), QJsonValue(false));
        const QString error = answer.object().value(QLatin1String("error")).toString();
        // The range covers the hiragana and katakana blocks; one such character is enough to show
        // that the message is written in Japanese.
        QVERIFY(error.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}]"))));
        QCOMPARE(get(QStringLiteral("/api/stock-vote?code=7203")).object(), before);
    }

    void voteSummaryErrors_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown code") << "/api/stock-vote?code=9999" << 404;
        QTest::newRow("no code") << "/api/stock-vote" << 400;
    }

    void voteSummaryErrors()
    {
        QFETCH(QString, target);
        QFETCH(int, status);
        const Answer answer = get(target);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.object().value(QLatin1String("ok")), QJsonValue(false));
    }

    // Walks the feed once, checking each item by itself while counting the variations that must
    // turn up somewhere in it, then checks the counts.
    void irFeedListsRecentDisclosures()
    {
        const QJsonArray items = feed(QStringLiteral("/api/important-ir-notices"));
        QVERIFY(items.size() >= 10 && items.size() <= 50);
        QSet<QString> ids;
        QSet<QString> codes;
        int withoutId = 0;
        int withSuffix = 0;
        int textScores = 0;
        // As text this sorts after any time of a year below 9999, so the first item passes the
        // newest-first check without a special case.
        QString previousTime = QStringLiteral("9999");
        for (const QJsonValue& value : items) {
            const QJsonObject item = value.toObject();
            if (item.contains(QLatin1String("id")))
                ids.insert(item.value(QLatin1String("id")).toString());
            else
                ++withoutId;
            QVERIFY(!item.value(QLatin1String("title")).toString().isEmpty());
            QVERIFY(!item.value(QLatin1String("body")).toString().isEmpty());
            QVERIFY(item.value(QLatin1String("url")).toString().startsWith("https://"));
            const QJsonValue score = item.value(QLatin1String("importance_score"));
            // Adds 1 when the score came as text; the range check that follows takes both kinds
            // and fails on anything that is not a figure.
            textScores += score.isString();
            QVERIFY(number(score) >= 85 && number(score) <= 99);
            const QString code = item.value(QLatin1String("code")).toString();
            withSuffix += code.endsWith(QLatin1String(".T"));
            // Drops the two characters of ".T" where present, so "7203.T" and "7203" count as one
            // company.
            codes.insert(code.chopped(code.endsWith(QLatin1String(".T")) ? 2 : 0));
            const QString time = item.value(QLatin1String("published_at")).toString();
            QVERIFY(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm")).isValid());
            // Comparing text is enough because the fields are zero-padded and run from year to
            // minute. Equal times are allowed, as several items may share a minute.
            QVERIFY2(time <= previousTime, "not newest first");
            previousTime = time;
        }
        // A repeated id would make the set smaller than the number of items that have one: 12
        // items with 3 lacking an id need 9 different ids.
        QCOMPARE(ids.size() + withoutId, items.size());
        QVERIFY(withoutId > 0 && withSuffix > 0 && textScores > 0);
        QVERIFY(codes.size() > 1);
        QVERIFY(codes.contains(QStringLiteral("7203")));
        QVERIFY(!codes.contains(QString())); // the record without a code is never drawn

        // The switch must hit this feed alone, so the other feed is fetched afterwards and has to
        // answer as usual.
        service->setFailIr(true);
        const Answer failed = get(QStringLiteral("/api/important-ir-notices"));
        QCOMPARE(failed.status, 500);
        QCOMPARE(failed.object().value(QLatin1String("ok")), QJsonValue(false));
        QVERIFY(!feed(QStringLiteral("/api/tickora/notices")).isEmpty());
    }

    // The feed has to offer the variations a reader of it must cope with: types in mixed case,
    // other member names, and items without id or key. The sets and counters prove each one
    // occurs.
    void noticesFeedVariesItsItems()
    {
        const QJsonArray items = feed(QStringLiteral("/api/tickora/notices"));
        QVERIFY(!items.isEmpty());
        QSet<QString> types;
        QSet<QString> mixedCaseTypes;
        QSet<QString> priorities;
        int withoutIdOrKey = 0;
        int withHeadline = 0;
        int withLink = 0;
        QString previousTime = QStringLiteral("9999");
        for (const QJsonValue& value : items) {
            const QJsonObject item = value.toObject();
            const QString type = item.value(QLatin1String("type")).toString();
            // Kept in lower case for the check of known types, while the original spelling goes
            // into a set of its own when it differs. An item without a type adds an empty entry.
            types.insert(type.toLower());
            if (type != type.toLower())
                mixedCaseTypes.insert(type);
            priorities.insert(item.value(QLatin1String("priority")).toString());
            withoutIdOrKey +=
                !item.contains(QLatin1String("id")) && !item.contains(QLatin1String("key"));
            withHeadline += item.contains(QLatin1String("headline"));
            withLink += item.contains(QLatin1String("link"));
            const QString time = newsTime(item);
            QVERIFY(!time.isEmpty());
            QVERIFY2(time <= previousTime, "not newest first");
            previousTime = time;
        }
        for (const char* type : {"daily_pick", "admin_message", "update", "important_ir"})
            QVERIFY2(types.contains(QLatin1String(type)), type);
        QVERIFY(types.size() >= 6); // another type and items without one as well
        QVERIFY(mixedCaseTypes.contains(QStringLiteral("Important_IR")));
        QVERIFY(mixedCaseTypes.size() >= 3);
        // Unlike the types, priorities are kept as sent, so "high" and "High" must both occur.
        for (const char* priority : {"high", "low", "normal", "High", "LOW"})
            QVERIFY2(priorities.contains(QLatin1String(priority)), priority);
        QVERIFY(withoutIdOrKey > 0 && withHeadline > 0 && withLink > 0);

        // The exactly typed IR items are the IR feed's own items.
        const QJsonArray ir = feed(QStringLiteral("/api/important-ir-notices"));
        // Counted so that the loop cannot pass by finding nothing to compare.
        int mirrored = 0;
        for (const QJsonValue& value : items) {
            QJsonObject item = value.toObject();
            // An exact comparison on purpose: items spelled "Important_IR" are skipped and need
            // not appear in the other feed.
            if (item.value(QLatin1String("type")).toString() != QLatin1String("important_ir"))
                continue;
            // The type is the one member the notices feed may add; with it removed, the rest must
            // equal an IR item member for member.
            item.remove(QLatin1String("type"));
            QVERIFY(ir.contains(item));
            ++mirrored;
        }
        QVERIFY(mirrored > 0);
    }

    void feedsGrowAsTimeGoesOn_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("IR") << "/api/important-ir-notices";
        QTest::newRow("notices") << "/api/tickora/notices";
    }

    void feedsGrowAsTimeGoesOn()
    {
        QFETCH(QString, target);
        // Set before the first fetch, so both fetches follow the same schedule. The steps below
        // put the clock 20 and then 80 seconds after the start.
        service->setFeedIntervalSeconds(60);
        const QJsonArray before = feed(target);
        QVERIFY(!before.isEmpty());
        now = now.addSecs(20);
        QCOMPARE(feed(target), before); // nothing new within the interval

        now = now.addSecs(60);
        const QJsonArray after = feed(target);
        // The newest item must be new and the former newest still present, which shows that the
        // feed moved on and was not replaced as a whole.
        QVERIFY(!before.contains(after.first()));
        QVERIFY(after.contains(before.first()));
        // With something new and the size no greater, older items must have dropped out at the
        // end.
        QVERIFY(after.size() <= before.size());
        int fresh = 0;
        for (const QJsonValue& item : after)
            fresh += !before.contains(item);
        // Eighty seconds are more than one interval of 60 and less than two, so one or two new
        // items are right; more would mean the feed was drawn again.
        QVERIFY(fresh >= 1 && fresh <= 2);
    }

    void pages_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("contains");
        QTest::newRow("home") << QByteArray("GET") << "/" << 200 << QByteArray("text/html")
                              << "ORIVEX";
        QTest::newRow("company card") << QByteArray("GET") << "/fundamental/html/7203.html" << 200
                                      << QByteArray("text/html") << "トヨタ自動車";
        QTest::newRow("card, lower-case code") << QByteArray("GET") << "/fundamental/html/130a.html"
                                               << 200 << QByteArray("text/html") << "ベリテ";
        // Errors keep the form of their address: an unknown card answers with HTML, unknown API
        // paths with JSON.
        QTest::newRow("card of unknown code") << QByteArray("GET") << "/fundamental/html/0000.html"
                                              << 404 << QByteArray("text/html") << "";
        QTest::newRow("unknown path")
            << QByteArray("GET") << "/api/unknown" << 404 << QByteArray("application/json") << "";
        QTest::newRow("unknown method") << QByteArray("DELETE") << "/api/quote?symbol=7203.T" << 405
                                        << QByteArray("application/json") << "";
    }

    void pages()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, contains);
        const Answer answer = fetch(method, target);
        QCOMPARE(answer.status, status);
        // Only the beginning is compared, because the header may go on with a parameter such as a
        // character set.
        QVERIFY2(answer.contentType.startsWith(contentType), answer.contentType.constData());
        QVERIFY(QString::fromUtf8(answer.body).contains(contains));
        // The rows with a JSON type are all refusals, so "ok" must be false.
        if (contentType == "application/json")
            QCOMPARE(answer.object().value(QLatin1String("ok")), QJsonValue(false));
    }

    void executableServesWithItsOptions_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("HTTP") << false;
        QTest::newRow("HTTPS") << true;
    }

    // Runs the built program over HTTP and HTTPS. It keeps its own clock, so the quote is only
    // checked for having a price; --fail-ir is checked through the status of the IR feed.
    void executableServesWithItsOptions()
    {
        QFETCH(bool, tls);
        QStringList arguments{QStringLiteral("--port"),
                              QStringLiteral("0"),
                              QStringLiteral("--master"),
                              masterPath,
                              QStringLiteral("--feed-interval-seconds"),
                              QStringLiteral("5"),
                              QStringLiteral("--fail-ir")};
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        if (tls) {
            // Both skips come before the program is started, so a machine without TLS support or
            // the tool leaves no process behind.
            if (!QSslSocket::supportsSsl())
                QSKIP("no TLS backend");
            if (!tickora::testing::makeLoopbackCertificate(dir.path()))
                QSKIP("the openssl tool is not available");
            arguments << QStringLiteral("--tls-cert") << dir.filePath(QStringLiteral("cert.pem"))
                      << QStringLiteral("--tls-key") << dir.filePath(QStringLiteral("key.pem"));
            // The certificate is self-signed, and unless it is added as an authority the client
            // would refuse the handshake.
            config.addCaCertificates(dir.filePath(QStringLiteral("cert.pem")));
        }
        QProcess process;
        process.start(QStringLiteral(TICKORA_RUNTIME_DIR "/orivex-sample-service"), arguments);
        QVERIFY(process.waitForStarted());
        // Also ends the wait when the program has stopped, so a failed start is reported at once
        // by the next check and not after the full timeout.
        QTRY_VERIFY(process.canReadLine() || process.state() == QProcess::NotRunning);
        const QByteArray line = process.readLine();
        // The first digit may not be 0: the program must print the port it really got, not the 0
        // it was asked for.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^PORT [1-9][0-9]*") + QLatin1String(kNewline) + u'$')
                .match(QString::fromLatin1(line))
                .hasMatch(),
            line.constData());
        QUrl base;
        base.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
        base.setHost(QStringLiteral("127.0.0.1"));
        // Skips the five characters of "PORT " and trims the line end: "PORT 51234" gives 51234.
        base.setPort(line.mid(5).trimmed().toInt());

        QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/api/quote?symbol=7203.T")));
        request.setSslConfiguration(config);
        QNetworkReply* reply = network->get(request);
        QTRY_VERIFY(reply->isFinished());
        QVERIFY2(reply->error() == QNetworkReply::NoError, qPrintable(reply->errorString()));
        QVERIFY(QJsonDocument::fromJson(reply->readAll()).object().contains("price"));
        reply->deleteLater();

        // Only the address changes; the request keeps its TLS configuration, which the second call
        // needs just as much.
        request.setUrl(QUrl(base.toString() + QStringLiteral("/api/important-ir-notices")));
        reply = network->get(request);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
        reply->deleteLater();

        // The program serves until it is stopped. Waiting for its end keeps the process object
        // from being destroyed while it still runs.
        process.kill();
        QVERIFY(process.waitForFinished());
    }

    // --log-requests: one line per request on standard error, method and
    // target as sent; nothing more on standard output than the port.
    void executableLogsRequests()
    {
        QProcess process;
        process.start(QStringLiteral(TICKORA_RUNTIME_DIR "/orivex-sample-service"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--master"),
                       masterPath, QStringLiteral("--log-requests")});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY(process.canReadLine() || process.state() == QProcess::NotRunning);
        const QByteArray line = process.readLine();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        const QString base =
            QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5).trimmed());

        QByteArray errors;
        // Called again and again by the waiting checks. Reading takes the output away from the
        // process, so the pieces are gathered in one buffer; a line may arrive in parts, or after
        // the reply it belongs to.
        const auto logged = [&](const QByteArray& wanted) {
            errors += process.readAllStandardError();
            return errors.contains(wanted);
        };
        for (const char* target : {"/api/quote?symbol=7203.T", "/api/tickora/notices?limit=5"}) {
            QNetworkReply* reply =
                network->get(QNetworkRequest(QUrl(base + QLatin1String(target))));
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            reply->deleteLater();
            // The query must be in the log too, for example "orivex-sample-service: GET
            // /api/quote?symbol=7203.T" followed by the line end, which shows that nothing was
            // added or cut off.
            QTRY_VERIFY2(logged("orivex-sample-service: GET " + QByteArray(target) + kNewline),
                         errors.constData());
        }
        QNetworkRequest post(QUrl(base + QStringLiteral("/api/stock-vote")));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply =
            network->post(post, QByteArrayLiteral(R"({"code":"7203","vote":"buy"})"));
        QTRY_VERIFY(reply->isFinished());
        reply->deleteLater();
        QTRY_VERIFY2(logged(QByteArray("orivex-sample-service: POST /api/stock-vote") + kNewline),
                     errors.constData());
        // The PORT line was read at the start, so whatever is left would be extra output; checked
        // last, when all requests have been logged.
        QVERIFY(process.readAllStandardOutput().isEmpty());

        process.kill();
        QVERIFY(process.waitForFinished());
    }

    void executableRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port out of range") << QStringList{"--port", "70000"};
        QTest::newRow("zero interval") << QStringList{"--feed-interval-seconds", "0"};
        QTest::newRow("certificate without key") << QStringList{"--tls-cert", "cert.pem"};
        QTest::newRow("missing master") << QStringList{"--master", "/nonexistent/companies.json"};
        QTest::newRow("unknown option") << QStringList{"--verbose"};
    }

    void executableRefusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        // Rows that are not about the master get a good one, so the option under test is the
        // reason for the refusal and not a missing file.
        if (!arguments.contains(QStringLiteral("--master")))
            arguments << QStringLiteral("--master") << masterPath;
        QProcess process;
        process.start(QStringLiteral(TICKORA_RUNTIME_DIR "/orivex-sample-service"), arguments);
        // A program that took the options would go on serving, and this wait would then run out
        // and fail.
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(!process.readAllStandardError().isEmpty());
        // No PORT line may appear, since a caller waiting for it would take the start for a
        // success.
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }
};

// Gives the test a core application with an event loop, which networking and processes need, and
// no GUI.
QTEST_GUILESS_MAIN(TestSampleService)
#include "tst_sample_service.moc"
