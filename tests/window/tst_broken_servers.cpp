// Servers that misbehave on the wire, through the real window and the real
// network stack: bodies far too large, a body that trickles, connections
// that end too early, lengths that lie, bytes that are not what they claim.
// Each must end as an ordinary failure of its path, with the controls back,
// and the next request must work.
#include "raw_server.h"
#include "routed_server.h"
#include "settings.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

using tickora::app::Application;
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using namespace tickora::test;

namespace {

const QByteArray kFixture = R"([{"code": "1001", "name": "アオバ", "aliases": []}])";

const QByteArray kQuotePath = "/api/quote";
const QByteArray kVotePath = "/api/stock-vote";
const QByteArray kIrPath = "/api/important-ir-notices";
const QByteArray kNewsPath = "/api/tickora/notices";

const QByteArray kHealthyQuote = R"({"price": 2850, "prev": 2800})";
const QByteArray kSummary = R"({"buy_pct": 50, "sell_pct": 50, "total": 2})";
// The news feed as the IR fallback reads it: one important-IR item.
const QByteArray kNewsWithIr = R"({"items": [{"id": "from-news", "type": "important_ir"}]})";
const QByteArray kIrFeed = R"({"items": [{"id": "from-ir", "title": "T"}]})";

const QString kQuotePrefix = QStringLiteral("株価を取得できませんでした: ");
const QString kVoteSendPrefix = QStringLiteral("投票できませんでした: ");
const QString kTooLarge = QStringLiteral("応答が大きすぎます（8 MiB 超）");
const QString kTooSlow = QStringLiteral("応答がありません（時間切れ）");
const QString kQuoteDone = QStringLiteral("ORIVEXから株価を取得しました。");

// What a streamed body may add up to, and how much of it may go out before
// the client must have hung up: the limit is 8 MiB, the rest is room for
// what Qt's read buffer and the socket buffers hold on the way.
constexpr qint64 kStreamBytes = 100LL * 1000 * 1000;
constexpr qint64 kMostWrittenBeforeClose = 16LL * 1000 * 1000;
constexpr qint64 kChunkBytes = 64 * 1024;

// `{"price": 2850}` compressed with gzip.
const QByteArray kGzipQuote("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\x2a\x28\xca\x4c\x4e"
                            "\x55\xb2\x52\x30\xb2\x30\x35\xa8\x05\x00\xaa\xce\x89\xdb\x0f\x00\x00"
                            "\x00",
                            35);

// The head of a JSON answer that closes the connection after it. `framing`
// is a whole header line, or empty for a body that runs until the close.
QByteArray head(const QByteArray& framing = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + framing +
           "Connection: close\r\n\r\n";
}

QByteArray headWithLength(qint64 length)
{
    return head("Content-Length: " + QByteArray::number(length) + "\r\n");
}

// Points the window at another origin for as long as it lives.
class OriginSwitch {
public:
    explicit OriginSwitch(const QString& origin) : m_saved(qgetenv("TICKORA_SERVICE_ORIGIN"))
    {
        qputenv("TICKORA_SERVICE_ORIGIN", origin.toUtf8());
    }
    ~OriginSwitch() { qputenv("TICKORA_SERVICE_ORIGIN", m_saved); }
    OriginSwitch(const OriginSwitch&) = delete;
    OriginSwitch& operator=(const OriginSwitch&) = delete;

private:
    QByteArray m_saved;
};

// A raw server for bodies too large to hold: the one request it is set up
// for gets a body of kStreamBytes, handed to the socket 64 KiB at a time as
// the socket drains, so the test itself never holds more than a chunk; every
// other request gets a small prepared answer. It counts what it wrote on
// each streamed connection and notes when the client hung up.
class StreamingServer : public RawServer {
public:
    enum class Framing { UntilClose, Chunked };

    struct Stream {
        qint64 written = 0; // body bytes handed to the socket
        bool complete = false;
        bool closedByClient = false;
    };

    // "GET /api/quote" and the like: the method and the path without query.
    void streamTo(const QByteArray& request, Framing framing)
    {
        m_streamed = request;
        m_framing = framing;
    }
    void answer(const QByteArray& request, const QByteArray& body) { m_answers[request] = body; }

    QList<QByteArray> requests;
    QList<std::shared_ptr<Stream>> streams;

protected:
    void serve(QTcpSocket* socket) override
    {
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
            if (*answered) {
                socket->readAll(); // one request per connection
                return;
            }
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            qsizetype length = 0;
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < headEnd + 4 + length)
                return;
            *answered = true;
            const QList<QByteArray> parts = lines.first().split(' ');
            const QByteArray request = parts.value(0) + ' ' + parts.value(1).split('?').first();
            requests << request;
            if (request == m_streamed)
                stream(socket);
            else
                respond(socket, request);
        });
    }

private:
    void respond(QTcpSocket* socket, const QByteArray& request)
    {
        const auto found = m_answers.find(request);
        const QByteArray body = found != m_answers.end() ? found->second : QByteArray("{}");
        const QByteArray status = found != m_answers.end() ? "200 OK" : "404 Not Found";
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    void stream(QTcpSocket* socket)
    {
        // A small send buffer keeps the count of written bytes close to
        // what the client has taken in.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kChunkBytes);
        auto state = std::make_shared<Stream>();
        streams << state;
        const Framing framing = m_framing;
        socket->write(framing == Framing::Chunked ? head("Transfer-Encoding: chunked\r\n")
                                                  : head());
        static const QByteArray chunk(kChunkBytes, 'x');
        const auto pump = [socket, state, framing] {
            while (socket->state() == QAbstractSocket::ConnectedState && !state->complete &&
                   socket->bytesToWrite() < kChunkBytes) {
                if (state->written >= kStreamBytes) {
                    state->complete = true;
                    if (framing == Framing::Chunked)
                        socket->write("0\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                if (framing == Framing::Chunked)
                    socket->write(QByteArray::number(kChunkBytes, 16) + "\r\n" + chunk + "\r\n");
                else
                    socket->write(chunk);
                state->written += kChunkBytes;
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, this, pump);
        connect(socket, &QTcpSocket::disconnected, this, [state] {
            if (!state->complete)
                state->closedByClient = true;
        });
        pump();
    }

    QByteArray m_streamed;
    Framing m_framing = Framing::UntilClose;
    std::map<QByteArray, QByteArray> m_answers;
};

} // namespace

Q_DECLARE_METATYPE(StreamingServer::Framing)

class TestBrokenServers : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RoutedServer server;
    // Parent of the timers a misbehaving answer runs on; renewed per test.
    std::unique_ptr<QObject> scratch;

    // The idle limit is shorter than the deadline, so that a trickling body
    // shows that only the deadline ends it.
    static constexpr int kIdleMs = 1000;
    static constexpr int kDeadlineMs = 1500;

    std::unique_ptr<Application> makeWindow()
    {
        auto options = windowOptions(dir.filePath("master.json"));
        options.requestTimeoutMs = kIdleMs;
        options.requestDeadlineMs = kDeadlineMs;
        return tickora::test::makeWindow(options);
    }

    static void search(Application& w) { tickora::test::search(w, QStringLiteral("1001")); }

    // Answers a request by misbehaving in the named way.
    void misbehave(const QString& how, HttpResponder r)
    {
        if (how == QLatin1String("length above the limit")) {
            // Only the announcement can end this early: the body never comes
            // and the connection stays open.
            r.writeRaw(headWithLength(100LL * 1024 * 1024) + "{\"price\": ");
        } else if (how == QLatin1String("one byte every 400 ms")) {
            r.writeRaw(headWithLength(100) + '{');
            auto* ticker = new QTimer(scratch.get());
            connect(ticker, &QTimer::timeout, ticker, [r, ticker]() mutable {
                if (!r.writeRaw(" "))
                    ticker->stop();
            });
            ticker->start(400);
        } else if (how == QLatin1String("reset mid-body")) {
            r.writeRaw(headWithLength(100) + "{\"price\": 2850, \"pad\": \"xxxxxxxx");
            QTimer::singleShot(50, scratch.get(), [r]() mutable { r.abort(); });
        } else if (how == QLatin1String("closed after the head")) {
            r.writeRaw(headWithLength(100));
            r.close();
        } else if (how == QLatin1String("more announced than sent")) {
            r.writeRaw(headWithLength(100) + kHealthyQuote);
            r.close();
        } else if (how == QLatin1String("fewer announced than sent")) {
            // Qt takes the announced ten bytes, `{"price": `, and drops the
            // rest with the connection.
            r.writeRaw(headWithLength(10) + kHealthyQuote);
            r.close();
        } else if (how == QLatin1String("gzip not announced")) {
            r.writeRaw(headWithLength(kGzipQuote.size()) + kGzipQuote);
            r.close();
        } else {
            qFatal("unknown misbehaviour %s", qPrintable(how));
        }
    }

    void healthyRoutes()
    {
        server.serve(kQuotePath, 200, kHealthyQuote);
        server.route(kVotePath, [](const HttpRequest& req, HttpResponder& r) {
            r.respond(200, req.method == "POST" ? QByteArray(R"({"ok": true})") : kSummary);
        });
        server.serve(kIrPath, 200, kIrFeed);
        server.serve(kNewsPath, 200, kNewsWithIr);
    }

    // A later search answered well fills the quote area.
    void nextSearchWorks(Application& w)
    {
        healthyRoutes();
        search(w);
        QTRY_COMPARE(w.window()->panel()->status()->text(), kQuoteDone);
        QCOMPARE(w.window()->panel()->price()->text(), QStringLiteral("2,850"));
        QVERIFY(w.window()->panel()->searchButton()->isEnabled());
    }

    // A later tick answered well takes the IR endpoint's items.
    void nextIrTickWorks(Application& w)
    {
        healthyRoutes();
        w.feeds()->pollIr();
        QTRY_VERIFY(!w.feeds()->isIrPolling());
        QCOMPARE(w.feeds()->irItems().size(), 1);
        QCOMPARE(w.feeds()->irItems()[0].id, QStringLiteral("from-ir"));
    }

    static void checkCutEarly(const StreamingServer::Stream& stream)
    {
        QTRY_VERIFY(stream.closedByClient);
        QVERIFY2(stream.written < kMostWrittenBeforeClose,
                 qPrintable(QStringLiteral("%1 bytes written").arg(stream.written)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startWindowTests(dir));
        writeMaster(dir.filePath("master.json"), kFixture);
        QVERIFY(server.listen());
    }

    void init()
    {
        clearStoredSettings();
        scratch = std::make_unique<QObject>();
        server.reset();
        healthyRoutes();
    }

    void cleanup() { scratch.reset(); }

    void aStreamedQuoteIsCutAtTheLimit_data()
    {
        QTest::addColumn<StreamingServer::Framing>("framing");
        QTest::newRow("until close") << StreamingServer::Framing::UntilClose;
        QTest::newRow("chunked") << StreamingServer::Framing::Chunked;
    }
    void aStreamedQuoteIsCutAtTheLimit()
    {
        QFETCH(StreamingServer::Framing, framing);
        auto w = makeWindow();
        StreamingServer streaming;
        streaming.streamTo("GET " + kQuotePath, framing);
        streaming.answer("GET " + kVotePath, kSummary);
        {
            const OriginSwitch origin(streaming.origin());
            search(*w);
            QTRY_VERIFY(w->window()->panel()->searchButton()->isEnabled());
        }
        QCOMPARE(w->window()->panel()->status()->text(), kQuotePrefix + kTooLarge);
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("--"));
        QVERIFY(w->window()->panel()->cardButton()->isEnabled());
        QCOMPARE(streaming.streams.size(), 1);
        checkCutEarly(*streaming.streams[0]);
        nextSearchWorks(*w);
    }

    void aStreamedIrFeedFallsBack()
    {
        auto w = makeWindow();
        StreamingServer streaming;
        streaming.streamTo("GET " + kIrPath, StreamingServer::Framing::UntilClose);
        streaming.answer("GET " + kNewsPath, kNewsWithIr);
        {
            const OriginSwitch origin(streaming.origin());
            w->feeds()->pollIr();
            QTRY_VERIFY(!w->feeds()->isIrPolling());
        }
        QCOMPARE(streaming.requests,
                 QList<QByteArray>({"GET " + kIrPath, "GET " + kNewsPath})); // one fallback
        QCOMPARE(w->feeds()->irItems().size(), 1);
        QCOMPARE(w->feeds()->irItems()[0].id, QStringLiteral("from-news"));
        QCOMPARE(streaming.streams.size(), 1);
        checkCutEarly(*streaming.streams[0]);
        nextIrTickWorks(*w);
    }

    void aStreamedVoteAnswerIsCutAtTheLimit()
    {
        auto w = makeWindow();
        search(*w);
        QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        StreamingServer streaming;
        streaming.streamTo("POST " + kVotePath, StreamingServer::Framing::UntilClose);
        {
            const OriginSwitch origin(streaming.origin());
            QTest::mouseClick(w->window()->panel()->voteBuyButton(), Qt::LeftButton);
            QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        }
        QCOMPARE(w->window()->panel()->voteStatus()->text(), kVoteSendPrefix + kTooLarge);
        QVERIFY(w->window()->panel()->voteSellButton()->isEnabled());
        QCOMPARE(streaming.streams.size(), 1);
        checkCutEarly(*streaming.streams[0]);

        // The next vote goes through and refreshes the summary, which only
        // a vote taken does.
        const int before = server.requestCount(kVotePath);
        QTest::mouseClick(w->window()->panel()->voteBuyButton(), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(kVotePath), before + 2);
        QCOMPARE(server.requests().at(server.requests().size() - 2).method, QByteArray("POST"));
        QTRY_VERIFY(w->window()->panel()->voteBuyButton()->isEnabled());
        QVERIFY(w->window()->panel()->voteStatus()->text().isEmpty());
    }

    void aBrokenQuoteReplyFails_data()
    {
        QTest::addColumn<QString>("how");
        // What the text after the prefix begins with; empty: the network
        // layer's own text, whatever it says.
        QTest::addColumn<QString>("reason");
        QTest::newRow("length above the limit") << "length above the limit" << kTooLarge;
        QTest::newRow("one byte every 400 ms") << "one byte every 400 ms" << kTooSlow;
        // A body that ends before its announced length, by a reset or an
        // orderly close, is a network error (Qt 6.4: "Connection closed").
        QTest::newRow("reset mid-body") << "reset mid-body" << QString();
        QTest::newRow("closed after the head") << "closed after the head" << QString();
        QTest::newRow("more announced than sent") << "more announced than sent" << QString();
        // Qt stops at the announced length and ends without an error; the
        // cut body is then the parser's to refuse.
        QTest::newRow("fewer announced than sent")
            << "fewer announced than sent" << QStringLiteral("parse error at line 1, column 11");
        QTest::newRow("gzip not announced")
            << "gzip not announced" << QStringLiteral("invalid UTF-8 at byte 1");
    }
    void aBrokenQuoteReplyFails()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        server.route(kQuotePath,
                     [this, how](const HttpRequest&, HttpResponder& r) { misbehave(how, r); });
        auto w = makeWindow();
        QElapsedTimer clock;
        clock.start();
        search(*w);
        QTRY_VERIFY(w->window()->panel()->searchButton()->isEnabled());
        const qint64 elapsed = clock.elapsed();
        const QString text = w->window()->panel()->status()->text();
        QVERIFY2(text.startsWith(kQuotePrefix), qPrintable(text));
        const QString shown = text.mid(kQuotePrefix.size());
        if (reason.isEmpty()) {
            QVERIFY(!shown.isEmpty());
            QVERIFY2(shown != kTooLarge && shown != kTooSlow, qPrintable(shown));
        } else if (reason == kTooLarge || reason == kTooSlow) {
            QCOMPARE(shown, reason);
        } else {
            QVERIFY2(shown.startsWith(reason), qPrintable(shown));
        }
        if (reason == kTooSlow) // the idle limit did not end it
            QVERIFY2(elapsed >= kDeadlineMs - 100, qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed < kIdleMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("--"));
        QVERIFY(w->window()->panel()->cardButton()->isEnabled());
        nextSearchWorks(*w);
    }

    void aBrokenIrReplyFallsBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("length above the limit") << "length above the limit";
        QTest::newRow("one byte every 400 ms") << "one byte every 400 ms";
        QTest::newRow("reset mid-body") << "reset mid-body";
        QTest::newRow("gzip not announced") << "gzip not announced";
    }
    void aBrokenIrReplyFallsBack()
    {
        QFETCH(QString, how);
        server.route(kIrPath,
                     [this, how](const HttpRequest&, HttpResponder& r) { misbehave(how, r); });
        auto w = makeWindow();
        w->feeds()->pollIr();
        QVERIFY(w->feeds()->isIrPolling());
        QTRY_VERIFY(!w->feeds()->isIrPolling());
        QCOMPARE(server.requestCount(kIrPath), 1);
        QCOMPARE(server.requestCount(kNewsPath), 1);
        QCOMPARE(w->feeds()->irItems().size(), 1);
        QCOMPARE(w->feeds()->irItems()[0].id, QStringLiteral("from-news"));
        nextIrTickWorks(*w);
        QCOMPARE(server.requestCount(kIrPath), 2);
    }
};

QTEST_MAIN(TestBrokenServers)
#include "tst_broken_servers.moc"
