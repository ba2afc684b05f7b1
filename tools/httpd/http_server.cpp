/*
 * Accepts loopback connections, plain or TLS, and gives each one an HttpConnection that calls back
 * into handleRequest() for every request it has read. Both listen functions first close what is
 * open, then build their kind of QTcpServer and share startListening(). Listener and connections
 * are children of this object, which is how close() finds the connections and how destruction
 * cleans them up.
 */
#include "http_server.h"

#include "http_connection.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tickora::httpd {

HttpServer::HttpServer(QObject* parent) : QObject(parent) {}

HttpServer::~HttpServer() = default;

void HttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

bool HttpServer::listen(quint16 port)
{
    close();
    m_tls = false;
    return startListening(new QTcpServer(this), port);
}

bool HttpServer::listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port,
                           const QList<QSslCertificate>& chain)
{
    close();
    m_tls = true;
    if (!QSslSocket::supportsSsl()) {
        m_error = QStringLiteral("TLS is not available");
        return false;
    }
    if (certificate.isNull() || key.isNull()) {
        m_error = QStringLiteral("no certificate or key");
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    if (!chain.isEmpty()) {
        // The chain set here replaces the single certificate set above, so the server's own
        // certificate has to come first, followed by its issuers.
        QList<QSslCertificate> full{certificate};
        full.append(chain);
        config.setLocalCertificateChain(full);
    }
    // Clients are not asked for a certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    auto* server = new QSslServer(this);
    server->setSslConfiguration(config);
    return startListening(server, port);
}

bool HttpServer::startListening(QTcpServer* server, quint16 port)
{
    // Set before listen() is tried; if that fails, deleting the server clears this guarded
    // pointer, so isListening() is false again.
    m_server = server;
    // Handshakes happen before a TLS connection becomes pending, so wait
    // for pending connections rather than for new ones.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptPending);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        // The error text must be read before the server is deleted.
        m_error = server->errorString();
        delete server;
        return false;
    }
    m_error.clear();
    return true;
}

void HttpServer::acceptPending()
{
    if (!m_server)
        return;
    // Takes every connection that is waiting, since several may have queued up before this slot
    // runs.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        new HttpConnection(
            socket,
            [this](const HttpRequest& request, HttpResponder& responder) {
                emit requestReceived(request.method, request.target);
                handleRequest(request, responder);
            },
            this);
    }
}

void HttpServer::handleRequest(const HttpRequest& request, HttpResponder& responder)
{
    // The handler is looked up for each request, so a new one also serves connections already
    // open. A subclass that overrides this function bypasses it.
    if (m_handler) {
        m_handler(request, responder);
        return;
    }
    Q_UNUSED(request);
    responder.respond(404, "Not Found\n", "text/plain; charset=utf-8");
}

void HttpServer::close()
{
    // The listener goes first, so no connection can be added while the existing ones are shut
    // down. Deleting a null pointer is harmless, which lets listen() call this on a fresh server.
    delete m_server.data();
    const QList<HttpConnection*> connections =
        findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    for (HttpConnection* connection : connections)
        connection->shutdown();
}

bool HttpServer::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 HttpServer::port() const
{
    // After listening on port 0 this is the port the system picked; without a listener it is 0.
    return isListening() ? m_server->serverPort() : 0;
}

QUrl HttpServer::baseUrl() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

} // namespace tickora::httpd
