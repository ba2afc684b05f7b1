/*
 * Sends real requests through sendGet and sendPost to a loopback server and checks both ends: the
 * bytes that arrived and what the reading functions make of the reply. The server's origin is put
 * into the environment before any data table forms its URLs, and a test prepares the answer before
 * it sends. The server gathers bytes until a request is complete, records it, and then writes the
 * prepared response or stays silent. The test waits for the reply to finish and hands it to
 * readJsonReply, which gives a value or an error text. The envelope checks work on parsed JSON
 * alone, without the network.
 */
#include "market/endpoints.h"
#include "market/service_client.h"
#include "raw_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace tickora::market;

namespace {

// One HTTP request as it arrived: request line, headers, body.
struct Request {
    QByteArray line;
    // A list of pairs, not a map, so a header sent twice stays visible: values() then returns two
    // entries and a comparison with a single one fails.
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased
    QByteArray body;

    QList<QByteArray> values(const QByteArray& name) const
    {
        QList<QByteArray> out;
        for (const auto& [n, v] : headers) {
            if (n == name)
                out.append(v);
        }
        return out;
    }
};

// A tiny HTTP/1.1 server on loopback: it records every request and answers
// each with the same prepared response, or never answers at all.
class LoopbackServer : public tickora::test::RawServer {
public:
    void answer(int status, const QByteArray& reason, const QByteArray& body)
    {
        // The length is counted in bytes from the body itself, so it is right for non-ASCII text
        // too. "Connection: close" matches m_close, which is set below.
        m_response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        m_close = true;
    }
    // Answers with exactly these bytes, status line and headers included,
    // and then closes the connection or leaves it open.
    void answerRaw(const QByteArray& response, bool thenClose = true)
    {
        m_response = response;
        m_close = thenClose;
    }
    // An empty response is the mark for silence. The request is still read and recorded, so a test
    // can prove that it arrived.
    void neverAnswer() { m_response.clear(); }

    QList<Request> requests;

protected:
    void serve(QTcpSocket* socket) override
    {
        // The handler outlives this call, so the buffer is shared with it. Each connection has its
        // own, and bytes of two requests cannot mix.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            // A request may arrive in several pieces. Nothing is parsed until the blank line after
            // the headers is there, and an early return leaves the gathered bytes for the next
            // call.
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            // Splitting at the line feed leaves a carriage return at the end of each line; the
            // calls to trimmed() below remove it.
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            request.line = lines.first().trimmed();
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray& l = lines[i];
                const qsizetype colon = l.indexOf(':');
                const QByteArray name = l.left(colon).trimmed().toLower();
                const QByteArray value = l.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name == "content-length")
                    length = value.toLongLong();
            }
            // The four bytes are the blank line's own "\r\n\r\n". With a 31-byte body the buffer
            // must hold headEnd + 35 bytes; until then the headers are simply parsed again on the
            // next call.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            // Recorded before the response is written, so a test whose reply was answered finds
            // the request in the list.
            requests.append(request);
            if (!m_response.isEmpty()) {
                socket->write(m_response);
                // Qt sends what is still waiting to be written before it closes the socket, so the
                // response is not cut short.
                if (m_close)
                    socket->disconnectFromHost();
            }
        });
    }

private:
    QByteArray m_response;
    bool m_close = true;
};

// Deletes a reply the test is done with; the manager outlives it.
using ReplyPtr = std::unique_ptr<QNetworkReply>;

bool finishes(QNetworkReply* reply)
{
    // A reply that has already ended will not signal again, and waiting for it would run into the
    // full ten seconds.
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(10000);
}

// Headers Qt itself puts on every request; the program adds only Accept
// and, for the POST, Content-Type.
const QList<QByteArray> kQtHeaders = {
    "host", "connection", "accept-encoding", "accept-language", "user-agent", "content-length"};

} // namespace

// The server is shared by the whole run, the network manager is new for every test. A reply is
// held in a local ReplyPtr, so it is gone before cleanup() destroys the manager it belongs to.
class TestServiceClient : public QObject {
    Q_OBJECT

private slots:
    // The server lives through all tests so that the URLs the data tables
    // form already point at it.
    void initTestCase()
    {
        server = std::make_unique<LoopbackServer>();
        qputenv("TICKORA_SERVICE_ORIGIN", server->origin().toUtf8());
    }
    void cleanupTestCase() { qunsetenv("TICKORA_SERVICE_ORIGIN"); }

    void init()
    {
        // Requests of the previous test would upset the exact counts below. The fresh manager also
        // brings no open connections along from it.
        server->requests.clear();
        network = std::make_unique<QNetworkAccessManager>();
        // Loopback straight, whatever proxy the machine running the tests has.
        network->setProxy(QNetworkProxy::NoProxy);
    }
    void cleanup() { network.reset(); }

    void getCarriesAcceptAndTheUrlAsFormed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("quote") << quoteUrl("7203.T");
        // The name mixes a space, a slash, non-ASCII text, reserved and unreserved characters, and
        // one character outside the basic plane, so an escape changed or undone on the way to the
        // server would show.
        QTest::newRow("quote, every kind of escape")
            << quoteUrl(QString::fromUtf8("a b/ト%+&=?#~_.-Z😀"));
        QTest::newRow("vote summary") << voteUrl("130A");
        QTest::newRow("IR feed") << endpointUrl(kImportantIrApi);
        QTest::newRow("notices") << endpointUrl(kNewsApi);
    }
    void getCarriesAcceptAndTheUrlAsFormed()
    {
        QFETCH(QString, url);
        server->answer(200, "OK", "{}");
        ReplyPtr reply(sendGet(*network, url));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->request().transferTimeout(), kTransferTimeoutMs);

        QCOMPARE(server->requests.size(), 1);
        const Request& request = server->requests.first();
        // What follows the origin must appear unchanged in the request line, which shows that Qt
        // did not re-encode the address on its way out.
        const QString pathAndQuery = url.mid(server->origin().size());
        QCOMPARE(QString::fromLatin1(request.line), "GET " + pathAndQuery + " HTTP/1.1");
        QCOMPARE(request.values("host").size(), 1);
        QCOMPARE(request.values("accept"), QList<QByteArray>{"application/json"});
        QVERIFY(request.values("content-type").isEmpty());
        // Any header that neither the program nor Qt is known to add fails here by name, so a new
        // one cannot slip in unnoticed.
        for (const auto& [name, value] : request.headers) {
            if (name != "accept")
                QVERIFY2(kQtHeaders.contains(name), name.constData());
        }
    }

    void postCarriesBothHeadersAndTheBody()
    {
        server->answer(200, "OK", "");
        const QByteArray body = R"({"code": "7203", "vote": "buy"})";
        ReplyPtr reply(sendPost(*network, endpointUrl(kVoteApi), body));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);

        QCOMPARE(server->requests.size(), 1);
        const Request& request = server->requests.first();
        QCOMPARE(request.line, QByteArray("POST /api/stock-vote HTTP/1.1"));
        QCOMPARE(request.values("accept"), QList<QByteArray>{"application/json"});
        QCOMPARE(request.values("content-type"), QList<QByteArray>{"application/json"});
        // The length in bytes of the body above, including the spaces after the colons and the
        // comma.
        QCOMPARE(request.values("content-length"), QList<QByteArray>{"31"});
        QCOMPARE(request.body, body);
        for (const auto& [name, value] : request.headers) {
            if (name != "accept" && name != "content-type")
                QVERIFY2(kQtHeaders.contains(name), name.constData());
        }
    }

    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Comparing the compact dump avoids building JSON values by hand: "[1, 2]" must come back
        // as "[1,2]", and the katakana must stay as they are instead of becoming escapes.
        QTest::addColumn<QByteArray>("expected"); // compact JSON of the value
        QTest::newRow("object") << QByteArray(R"({"items": []})") << QByteArray(R"({"items":[]})");
        QTest::newRow("top-level array") << QByteArray("[1, 2]") << QByteArray("[1,2]");
        QTest::newRow("white space around") << QByteArray(" \r\n 5 \t") << QByteArray("5");
        QTest::newRow("non-ASCII") << QByteArray("\"トヨタ\"") << QByteArray("\"トヨタ\"");
    }
    void readsValues()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        server->answer(200, "OK", body);
        ReplyPtr reply(sendGet(*network, endpointUrl(kNewsApi)));
        QVERIFY(finishes(reply.get()));
        const ReplyRead read = readJsonReply(*reply);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QVERIFY(read.error.isEmpty());
        QCOMPARE(QByteArray::fromStdString(read.value->dump()), expected);
    }

    // All of these arrive with status 200 and no network error, so the refusal comes from reading
    // the body. The mark in the second row stands before valid JSON, and the last row holds two
    // values where one text may hold just one.
    void refusesBadBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty body") << QByteArray();
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{}");
        QTest::newRow("invalid UTF-8") << QByteArray("\"\xff\"");
        QTest::newRow("not JSON") << QByteArray("OK");
        QTest::newRow("two values") << QByteArray("{} {}");
    }
    void refusesBadBodies()
    {
        QFETCH(QByteArray, body);
        server->answer(200, "OK", body);
        ReplyPtr reply(sendGet(*network, endpointUrl(kNewsApi)));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const ReplyRead read = readJsonReply(*reply);
        QVERIFY(!read.ok());
        QVERIFY(!read.error.isEmpty());
    }

    void httpErrorFailsWithTheReplysText()
    {
        // The body is valid JSON on purpose: a reader that looked at it before the status would
        // accept this reply.
        server->answer(404, "Not Found", R"({"items": []})");
        ReplyPtr reply(sendGet(*network, endpointUrl(kNewsApi)));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
        const ReplyRead read = readJsonReply(*reply);
        QVERIFY(!read.ok());
        QVERIFY(!read.error.isEmpty());
        QCOMPARE(read.error, reply->errorString());
        // The body was left for nobody to read.
        QCOMPARE(reply->bytesAvailable(), qint64(13));
    }

    void refusedConnectionFails()
    {
        QString deadOrigin;
        {
            // Listening yields a port that was free a moment ago, and leaving the block closes it
            // again, so the connection below finds nobody there.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            deadOrigin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        // The address is put together by hand because endpointUrl() would lead to the live server.
        ReplyPtr reply(sendGet(*network, deadOrigin + QLatin1String(kQuoteApi)));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
        const ReplyRead read = readJsonReply(*reply);
        QVERIFY(!read.ok());
        QVERIFY(!read.error.isEmpty());
        QCOMPARE(read.error, reply->errorString());
    }

    void silentServerTimesOut()
    {
        server->neverAnswer();
        QElapsedTimer clock;
        clock.start();
        ReplyPtr reply(sendGet(*network, endpointUrl(kImportantIrApi), 200));
        QCOMPARE(reply->request().transferTimeout(), 200);
        QVERIFY(finishes(reply.get()));
        // A loose bound for slow machines. It still shows that the 200 ms were used.
        QVERIFY(clock.elapsed() < 5000);
        // The request did arrive, so the failure comes from the silence afterwards and not from
        // the connection.
        QCOMPARE(server->requests.size(), 1);
        QVERIFY(reply->error() != QNetworkReply::NoError);
        const ReplyRead read = readJsonReply(*reply);
        QVERIFY(!read.ok());
        QVERIFY(!read.error.isEmpty());
        QCOMPARE(read.error, reply->errorString());
    }

    void bodiesBeyondTheLimitAreCut_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("thenClose");
        QTest::addColumn<bool>("accepted");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // Announces the size, so a body that is too long can be refused from the headers alone.
        const auto withLength = [&head](const QByteArray& body) {
            return head + "Content-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
        };
        // Gives no length: the body ends where the connection closes, so its size becomes known
        // only as the bytes come in.
        const auto untilClose = [&head](const QByteArray& body) {
            return head + "Connection: close\r\n\r\n" + body;
        };
        // One JSON text of exactly the limit, and one a byte longer.
        const QByteArray atLimit = '"' + QByteArray(kMaxReplyBytes - 2, 'x') + '"';
        // The two quotation marks count towards the limit: limit - 2 letters fill it exactly, and
        // limit - 1 letters go one byte over.
        const QByteArray overLimit = '"' + QByteArray(kMaxReplyBytes - 1, 'x') + '"';
        QTest::newRow("the limit, announced") << withLength(atLimit) << true << true;
        QTest::newRow("the limit, until close") << untilClose(atLimit) << true << true;
        QTest::newRow("a byte more, announced") << withLength(overLimit) << true << false;
        QTest::newRow("a byte more, until close") << untilClose(overLimit) << true << false;
        // The connection stays open and no body comes: only the
        // announcement can end this before the time limit.
        QTest::newRow("announced, never sent")
            << QByteArray(head + "Content-Length: 100000000\r\n\r\n") << false << false;
    }
    void bodiesBeyondTheLimitAreCut()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, thenClose);
        QFETCH(bool, accepted);
        server->answerRaw(response, thenClose);
        ReplyPtr reply(sendGet(*network, endpointUrl(kNewsApi)));
        QVERIFY(finishes(reply.get()));
        const ReplyRead read = readJsonReply(*reply);
        if (accepted) {
            QVERIFY2(read.ok(), qPrintable(read.error));
            // The value is the text without its quotation marks, hence two bytes less than the
            // body. A matching size shows that nothing was cut at the limit.
            QCOMPARE(read.value->get<std::string>().size(), size_t(kMaxReplyBytes - 2));
            return;
        }
        // Qt reports this code for a reply that was aborted. A request past its deadline ends with
        // the same code, so the error text is what tells the two apart.
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!read.ok());
        QCOMPARE(read.error, QStringLiteral("応答が大きすぎます（8 MiB 超）"));
        // The other two readers must agree: the same text for the error, and none of the part that
        // did arrive given out as a body.
        QCOMPARE(replyErrorText(*reply), read.error);
        QVERIFY(replyBody(*reply).isEmpty());
    }

    void aRequestEndsAtItsDeadline_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("GET") << false;
        QTest::newRow("POST") << true;
    }
    void aRequestEndsAtItsDeadline()
    {
        QFETCH(bool, post);
        server->neverAnswer();
        QElapsedTimer clock;
        clock.start();
        const QString url = endpointUrl(kVoteApi);
        // The silence limit of 10000 ms is far longer than the deadline of 300 ms, so an end
        // within five seconds can come only from the deadline.
        ReplyPtr reply(post ? sendPost(*network, url, "{}", 10000, 300)
                            : sendGet(*network, url, 10000, 300));
        QCOMPARE(reply->request().transferTimeout(), 10000);
        QVERIFY(finishes(reply.get()));
        // The lower bound stays 50 ms under the deadline to allow for a timer that fires a little
        // early.
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(server->requests.size(), 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        const ReplyRead read = readJsonReply(*reply);
        QVERIFY(!read.ok());
        QCOMPARE(read.error, QStringLiteral("応答がありません（時間切れ）"));
        QCOMPARE(replyErrorText(*reply), read.error);
    }

    // Only the JSON value false in "ok" refuses a feed; null, 0 and the text "false" pass like a
    // missing field. Apart from that the value must be an object whose "items" is an array, which
    // may be empty.
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ok absent") << QByteArray(R"({"items": []})") << true;
        QTest::newRow("ok null") << QByteArray(R"({"ok": null, "items": []})") << true;
        QTest::newRow("ok true") << QByteArray(R"({"ok": true, "items": [{}]})") << true;
        QTest::newRow("ok 0") << QByteArray(R"({"ok": 0, "items": []})") << true;
        QTest::newRow("ok the text false") << QByteArray(R"({"ok": "false", "items": []})") << true;
        QTest::newRow("ok false") << QByteArray(R"({"ok": false, "items": []})") << false;
        QTest::newRow("items missing") << QByteArray(R"({"ok": true})") << false;
        QTest::newRow("items an object") << QByteArray(R"({"items": {}})") << false;
        QTest::newRow("items null") << QByteArray(R"({"items": null})") << false;
        QTest::newRow("top-level array") << QByteArray(R"([{"items": []}])") << false;
        QTest::newRow("text") << QByteArray(R"("items")") << false;
    }
    void envelope()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        const auto read = tickora::core::readJson(value);
        QVERIFY(read.ok());
        // The result is empty for a good envelope and otherwise holds the text passed in, so each
        // feed reports the failure in its own words. The second call below shows this with the
        // other text.
        const std::optional<QString> ir = checkFeedEnvelope(*read.value, kIrFormatError);
        QCOMPARE(!ir.has_value(), accepted);
        if (!accepted) {
            QCOMPARE(*ir, QStringLiteral("重要IRデータ形式が不正です。"));
            QCOMPARE(checkFeedEnvelope(*read.value, kNewsFormatError),
                     std::optional<QString>(QStringLiteral("NEWSデータ形式が不正です。")));
        }
    }

private:
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<QNetworkAccessManager> network;
};

QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_service_client.moc"
