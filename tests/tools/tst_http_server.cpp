/*
 * Exercises an HTTP server over real loopback connections, with a fresh server and network client
 * for each test. A typical test sets a handler, sends a request, waits for the reply to finish and
 * then checks what the handler saw, what the client received, or both. Where the exact bytes
 * matter, rawExchange() talks over a plain socket instead. Replies, sockets and timers advance
 * only while the event loop runs, so the tests wait with QTRY_VERIFY, qWaitFor() or a signal spy.
 */
#include "http_server.h"
#include "tls_fixture.h"

#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::httpd::HttpServer;

namespace {

// What a raw client received on one connection, and whether the server
// closed it.
struct RawExchange {
    // Everything read so far, status lines and headers included, with the answers to several
    // requests back to back.
    QByteArray received;
    bool closed = false;
};

} // namespace

class TestHttpServer : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpServer> server;
    std::unique_ptr<QNetworkAccessManager> network;

    // Starts a GET and returns at once; the reply fills in while the caller waits. The target is
    // appended to the base URL as it is, so it begins with a slash and brings its own
    // percent-encoding.
    QNetworkReply* get(const QString& target)
    {
        QNetworkRequest request(QUrl(server->baseUrl().toString() + target));
        request.setRawHeader("Accept", "application/json");
        return network->get(request);
    }

    // Sends bytes on a fresh connection and collects the answer until the
    // server closes the connection or `until` shows up in it.
    RawExchange rawExchange(const QByteArray& bytes, const QByteArray& until = {})
    {
        RawExchange result;
        QTcpSocket socket;
        // Both signals are connected before the socket is, so no early bytes or early close can be
        // missed.
        connect(&socket, &QTcpSocket::readyRead, this,
                [&] { result.received += socket.readAll(); });
        connect(&socket, &QTcpSocket::disconnected, this, [&] { result.closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        // This wait does not need the event loop: the system completes a connection to a listening
        // socket before the server picks it up.
        if (!socket.waitForConnected(5000))
            return result;
        socket.write(bytes);
        // With an empty `until` only the closing ends the wait, so such a caller must send
        // something that makes the server close.
        const auto done = [&] {
            return result.closed || (!until.isEmpty() && result.received.contains(until));
        };
        if (!QTest::qWaitFor(done, 10000))
            return result; // the caller finds what is missing
        // Takes any bytes still in the socket's buffer when the wait ends.
        result.received += socket.readAll();
        return result;
    }

private slots:
    void init()
    {
        server = std::make_unique<HttpServer>();
        // Port 0 asks the system for a free port, so runs side by side do not collide; port() then
        // has to report the real one.
        QVERIFY2(server->listen(0), qPrintable(server->errorString()));
        QVERIFY(server->port() != 0);
        network = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // The client goes first, so that its connections are dropped while the server still
        // exists.
        network.reset();
        server.reset();
    }

    // Each row becomes one run of readsRequests(). `path` and `symbol` are the decoded forms the
    // handler should see, while `target` is what goes over the wire; rows without a symbol expect
    // the empty string that a missing query key gives.
    void readsRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("symbol");

        QTest::newRow("GET with query") << QByteArray("GET") << "/api/quote?symbol=7203.T"
                                        << QByteArray() << QByteArray("/api/quote") << "7203.T";
        // %E3%83%88 is one character in UTF-8 and %20 a space, so two characters and the x are
        // expected as "ト x".
        QTest::newRow("encoded query value")
            << QByteArray("GET") << "/api/quote?symbol=%E3%83%88%20x" << QByteArray()
            << QByteArray("/api/quote") << QString::fromUtf8("ト x");
        QTest::newRow("encoded path")
            << QByteArray("GET") << "/fundamental/html/%E3%83%88.html" << QByteArray()
            << QString::fromUtf8("/fundamental/html/ト.html").toUtf8() << QString();
        QTest::newRow("POST with body") << QByteArray("POST") << "/api/stock-vote"
                                        << QByteArray(R"({"code": "7203", "vote": "buy"})")
                                        << QByteArray("/api/stock-vote") << QString();
    }

    // Checks one request from both ends: the handler's copy shows how it was parsed, and the
    // echoed body shows that the answer got back.
    void readsRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, path);
        QFETCH(QString, symbol);

        HttpRequest seen;
        server->setHandler([&](const HttpRequest& request, HttpResponder& responder) {
            // Copied, so that the request can be checked after the handler has returned.
            seen = request;
            responder.respond(200, "echo:" + request.body, "text/plain");
        });
        QNetworkRequest request(QUrl(server->baseUrl().toString() + target));
        request.setRawHeader("Accept", "application/json");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // get() sends no body, so the GET rows leave `body` empty and expect just "echo:" back.
        QNetworkReply* reply =
            method == "POST" ? network->post(request, body) : network->get(request);
        QTRY_VERIFY(reply->isFinished());

        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->readAll(), "echo:" + body);
        QCOMPARE(seen.method, method);
        // The target must arrive still encoded. It is plain ASCII in each row, so toLatin1() loses
        // nothing.
        QCOMPARE(seen.target, target.toLatin1());
        QCOMPARE(seen.path, path);
        // FullyDecoded leaves no percent-encoding in the value, which makes it comparable with the
        // plain text of the row.
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded), symbol);
        // Sent as "Accept" and asked for in lower case, since header names do not depend on case.
        QCOMPARE(seen.header("accept"), QByteArray("application/json"));
        QCOMPARE(seen.body, body);
        reply->deleteLater();
    }

    // A handler may return without answering and let a copy of the responder answer later;
    // meanwhile other requests must still be served.
    void deferredReplyArrivesAfterLaterOne()
    {
        server->setHandler([](const HttpRequest& request, HttpResponder& responder) {
            if (request.path == "/slow") {
                // The timer's lambda owns this copy, as the reference is only the handler's
                // argument; mutable lets the lambda call respond() on it.
                HttpResponder later = responder;
                QTimer::singleShot(300, [later]() mutable { later.respond(200, "slow"); });
                return;
            }
            responder.respond(200, "fast");
        });
        QNetworkReply* slow = get(QStringLiteral("/slow"));
        // The network manager opens a second connection to the same host, so this request does not
        // queue behind the slow one.
        QNetworkReply* fast = get(QStringLiteral("/fast"));
        QTRY_VERIFY(fast->isFinished());
        // The slow answer is held for 300 ms, so it must still be missing when the fast one is in.
        QVERIFY(!slow->isFinished());
        QTRY_VERIFY(slow->isFinished());
        QCOMPARE(slow->error(), QNetworkReply::NoError);
        QCOMPARE(slow->readAll(), QByteArray("slow"));
        QCOMPARE(fast->readAll(), QByteArray("fast"));
        slow->deleteLater();
        fast->deleteLater();
    }

    // Holds a request open through a copied responder, checks that the client gets nothing
    // meanwhile, and then answers it from outside the handler.
    void unansweredRequestWaitsUntilAnswered()
    {
        HttpResponder kept;
        server->setHandler([&](const HttpRequest&, HttpResponder& responder) { kept = responder; });
        QSignalSpy received(server.get(), &HttpServer::requestReceived);
        QNetworkReply* reply = get(QStringLiteral("/never"));
        // From here on `kept` should stand for a real request; before that it is a default-made
        // responder.
        QVERIFY(received.wait());
        QCOMPARE(received.first().at(1).toByteArray(), QByteArray("/never"));
        QVERIFY(kept.isOpen());
        QVERIFY(!kept.isAnswered());

        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(!finished.wait(400)); // nothing comes while the request is held
        // respond() returns whether the answer was taken: true here, false for the second try
        // below, whose 200 must not reach the client.
        QVERIFY(kept.respond(503, R"({"ok":false})"));
        QVERIFY(kept.isAnswered());
        QVERIFY(!kept.respond(200, "again")); // one answer per request
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QCOMPARE(reply->readAll(), QByteArray(R"({"ok":false})"));
        reply->deleteLater();
    }

    // A responder can be kept longer than its connection. Once the client has gone, isOpen() turns
    // false and respond() returns false.
    void responderOutlivesConnection()
    {
        HttpResponder kept;
        server->setHandler([&](const HttpRequest&, HttpResponder& responder) { kept = responder; });
        QSignalSpy received(server.get(), &HttpServer::requestReceived);
        QNetworkReply* reply = get(QStringLiteral("/held"));
        QVERIFY(received.wait());
        reply->abort();
        // The server learns of the abort through the event loop, so the state is polled rather
        // than checked once.
        QTRY_VERIFY(!kept.isOpen());
        QVERIFY(!kept.respond(200, "late"));
        reply->deleteLater();
    }

    // `head` is written at once and `tail` 100 ms later, after which the connection is aborted if
    // `reset` is set and closed otherwise. `fails` says whether the client must report an error;
    // `body` counts only when it must not.
    void rawWrites_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("hand-made response")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n")
            << QByteArray("hi") << false << false << QByteArray("hi");
        // Content-Length 6 is met by "abc" with the headers and "def" later, so the client has to
        // wait and join them.
        QTest::newRow("slow body in pieces")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nabc")
            << QByteArray("def") << false << false << QByteArray("abcdef");
        // Ten bytes are promised and three arrive before the close, which the client must report
        // as an error and not as a short body.
        QTest::newRow("body shorter than Content-Length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << QByteArray()
            << false << true << QByteArray();
        QTest::newRow("closed after the headers")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n") << QByteArray() << false
            << true << QByteArray();
        // Six of the 100 promised bytes arrive before the connection is aborted.
        QTest::newRow("reset in the middle of the body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ok\":") << QByteArray()
            << true << true << QByteArray();
        QTest::newRow("closed without a word")
            << QByteArray() << QByteArray() << false << true << QByteArray();
    }

    // The handler writes the answer's bytes itself, bypassing respond(), to show how a client
    // fares with slow, cut off or absent answers.
    void rawWrites()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(bool, reset);
        QFETCH(bool, fails);
        QFETCH(QByteArray, body);

        server->setHandler([&](const HttpRequest&, HttpResponder& responder) {
            if (!head.isEmpty())
                QVERIFY(responder.writeRaw(head));
            // Copied together with `tail` and `reset` into the timer's lambda, which runs after
            // the handler has returned.
            HttpResponder later = responder;
            // The rest comes a little later, as from a slow or dying server.
            QTimer::singleShot(100, [later, tail, reset]() mutable {
                if (!tail.isEmpty())
                    later.writeRaw(tail);
                if (reset)
                    later.abort();
                else
                    later.close();
            });
        });
        QNetworkReply* reply = get(QStringLiteral("/raw"));
        QTRY_VERIFY(reply->isFinished());
        // Comparing the two truth values also catches a broken answer that the client accepts, not
        // just a good one that fails.
        QCOMPARE(reply->error() != QNetworkReply::NoError, fails);
        if (!fails)
            QCOMPARE(reply->readAll(), body);
        reply->deleteLater();
    }

    // Sends two requests in one write. The second could be answered at once but the first only
    // after 100 ms, and HTTP/1.1 answers must still leave in the order of the requests.
    void pipelinedRequestsAreAnsweredInOrder()
    {
        server->setHandler([](const HttpRequest& request, HttpResponder& responder) {
            if (request.path == "/first") {
                HttpResponder later = responder;
                QTimer::singleShot(100, [later]() mutable { later.respond(200, "one"); });
                return;
            }
            responder.respond(200, "two");
        });
        // The second request asks for the close that ends rawExchange(), which is given no text to
        // wait for.
        const RawExchange exchange =
            rawExchange("GET /first HTTP/1.1\r\nHost: x\r\n\r\n"
                        "GET /second HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QVERIFY(exchange.closed);
        // The blank line in the pattern ties the match to the start of a body. indexOf() gives -1
        // for a missing answer, which the check below refuses as well.
        const qsizetype one = exchange.received.indexOf("\r\n\r\none");
        const qsizetype two = exchange.received.indexOf("\r\n\r\ntwo");
        QVERIFY2(one > 0 && two > one, exchange.received.constData());
        QVERIFY(exchange.received.startsWith("HTTP/1.1 200 OK\r\n"));
        // Each answer follows its own request: the first leaves the connection open, the second
        // announces its end.
        QVERIFY(exchange.received.contains("Connection: keep-alive"));
        QVERIFY(exchange.received.contains("Connection: close"));
    }

    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes unless told to keep it.
    // The last row writes Keep-Alive with capitals, so the value must be matched without regard to
    // case.
    void connectionHeaderDecidesKeepAlive_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("closes");
        QTest::newRow("HTTP/1.1") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << false;
        QTest::newRow("HTTP/1.1 close")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << true;
        QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
        QTest::newRow("HTTP/1.0 keep-alive")
            << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << false;
    }

    void connectionHeaderDecidesKeepAlive()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, closes);
        server->setHandler(
            [](const HttpRequest&, HttpResponder& responder) { responder.respond(200, "body"); });
        // Waits for the body and not for the close, since a kept connection would use up the whole
        // timeout. The headers come before the body, so they are complete by then.
        const RawExchange exchange = rawExchange(request, "\r\n\r\nbody");
        QVERIFY(exchange.received.startsWith("HTTP/1.1 200 OK\r\n"));
        // Exactly one of the two headers is expected in each row, so an answer with both or
        // neither fails.
        QCOMPARE(exchange.received.contains("Connection: close\r\n"), closes);
        QCOMPARE(exchange.received.contains("Connection: keep-alive\r\n"), !closes);
    }

    // Each request must be refused before it reaches the handler, with the status for its kind:
    // 400 for malformed, 505 for the version, 413 for a body too large, 501 for an unsupported
    // transfer coding and 431 for too long a head.
    void refusesBrokenRequestsAndGoesOn_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("garbage") << QByteArray("\x01\x02hello\r\n\r\n") << 400;
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
        QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
        QTest::newRow("header without colon")
            << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << 400;
        QTest::newRow("bare LF") << QByteArray("GET / HTTP/1.1\nHost: x\r\n\r\n") << 400;
        QTest::newRow("bad Content-Length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n") << 400;
        // The two lengths disagree, so where the body ends is ambiguous; taking either one would
        // be a guess.
        QTest::newRow("two Content-Lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
            << 400;
        // About 10^20, more than 64 bits hold (about 1.8 x 10^19), yet it must be reported as too
        // large and not as a malformed number.
        QTest::newRow("huge body")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n") << 413;
        QTest::newRow("chunked body")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 501;
        // The blank line that ends a head never comes, so the server has to refuse on size alone,
        // once kMaxHeadBytes is exceeded.
        QTest::newRow("endless head")
            << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(HttpServer::kMaxHeadBytes + 10, 'a'))
            << 431;
    }

    // Checks that a refusal closes the connection it came on and leaves the server able to answer
    // the next client.
    void refusesBrokenRequestsAndGoesOn()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        int handled = 0;
        server->setHandler([&](const HttpRequest&, HttpResponder& responder) {
            ++handled;
            responder.respond(200, "fine");
        });

        // No `until` is given, so the exchange is complete only if the server closes after its
        // refusal.
        const RawExchange exchange = rawExchange(request);
        QVERIFY(exchange.closed);
        QVERIFY2(exchange.received.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '),
                 exchange.received.left(80).constData());
        // Checked before the request below, which does reach the handler and raises the count.
        QCOMPARE(handled, 0);

        QNetworkReply* reply = get(QStringLiteral("/after"));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), QByteArray("fine"));
        reply->deleteLater();
    }

    // Runs the server with a certificate made for this test and checks both a client that trusts
    // it and one that does not. Without a TLS backend or the openssl tool the test is skipped, not
    // failed.
    void servesTls()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!tickora::testing::makeLoopbackCertificate(dir.path()))
            QSKIP("the openssl tool is not available");
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
        // fromPath() gives an empty list for a file it cannot read, so the size is checked before
        // first() is used.
        QCOMPARE(certificates.size(), 1);
        QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The key type has to match the elliptic-curve key that the fixture makes; a mismatch
        // gives a null key.
        const QSslKey key(keyFile.readAll(), QSsl::Ec);
        QVERIFY(!key.isNull());

        // init() already had this server listening without TLS, so the scheme is checked next to
        // see that the switch took effect.
        QVERIFY2(server->listenTls(certificates.first(), key), qPrintable(server->errorString()));
        QCOMPARE(server->baseUrl().scheme(), QStringLiteral("https"));
        server->setHandler([](const HttpRequest& request, HttpResponder& responder) {
            responder.respondJson(200, QJsonObject{{"path", QString::fromUtf8(request.path)}});
        });

        QNetworkRequest request(QUrl(server->baseUrl().toString() + QStringLiteral("/secure")));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // A self-signed certificate has no issuer the system knows, so it is added as an
        // authority, for requests carrying this configuration only.
        config.addCaCertificate(certificates.first());
        request.setSslConfiguration(config);
        QNetworkReply* reply = network->get(request);
        QTRY_VERIFY(reply->isFinished());
        QVERIFY2(reply->error() == QNetworkReply::NoError, qPrintable(reply->errorString()));
        // The comparison is byte for byte, so the JSON must come in compact form, without spaces
        // or a line end.
        QCOMPARE(reply->readAll(), QByteArray(R"({"path":"/secure"})"));
        reply->deleteLater();

        // A client that does not trust the certificate is refused, and the
        // server goes on.
        QNetworkAccessManager fresh; // no connection to reuse
        QNetworkReply* untrusted =
            fresh.get(QNetworkRequest(QUrl(server->baseUrl().toString() + QStringLiteral("/x"))));
        QTRY_VERIFY(untrusted->isFinished());
        QCOMPARE(untrusted->error(), QNetworkReply::SslHandshakeFailedError);
        untrusted->deleteLater();
        // Reuses the request with the trusting configuration, so success shows that the failed
        // handshake did no lasting harm.
        QNetworkReply* again = network->get(request);
        QTRY_VERIFY(again->isFinished());
        QCOMPARE(again->error(), QNetworkReply::NoError);
        again->deleteLater();
    }
};

// Runs the private slots as tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_http_server.moc"
