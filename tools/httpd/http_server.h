#pragma once

#include "http_request.h"
#include "http_responder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <functional>

class QTcpServer;

namespace tickora::httpd {

// A small HTTP/1.1 server on the loopback interface, for tests and tools.
//
// It reads requests with a Content-Length body (no chunked request bodies),
// keeps connections alive unless the client asks otherwise, and answers
// pipelined requests in order: a connection reads its next request only
// after the current one has been answered. Requests go to handleRequest(),
// which by default calls the handler set with setHandler(), or answers 404
// without one. Malformed requests get a 4xx/5xx answer and the connection is
// closed; nothing a client sends can make the server fail.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponder&)>;

    // Limits on what one request may carry.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderCount = 100;
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    void setHandler(Handler handler);

    // Listens on 127.0.0.1; port 0 takes any free port. Listening again
    // first closes the previous listener and its connections.
    bool listen(quint16 port = 0);
    // The same over TLS with the given certificate, key and chain.
    bool listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port = 0,
                   const QList<QSslCertificate>& chain = {});
    // Stops listening and drops every open connection.
    void close();

    bool isListening() const;
    bool isTls() const { return m_tls; }
    quint16 port() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QUrl baseUrl() const;
    QString errorString() const { return m_error; }

signals:
    // A complete request has been read and is about to be handled.
    void requestReceived(const QByteArray& method, const QByteArray& target);

protected:
    virtual void handleRequest(const HttpRequest& request, HttpResponder& responder);

private:
    bool startListening(QTcpServer* server, quint16 port);
    void acceptPending();

    QPointer<QTcpServer> m_server;
    Handler m_handler;
    QString m_error;
    bool m_tls = false;
};

} // namespace tickora::httpd
