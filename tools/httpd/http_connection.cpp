#include "http_connection.h"

#include "http_server.h"

#include <QScopedValueRollback>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <exception>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace tickora::httpd {

namespace {

// How long a closing connection waits for the client to close its side
// before it is dropped.
constexpr int kLingerMs = 2000;

// How much the socket may buffer ahead of the parser. It keeps a client
// that floods a connection whose request is still unanswered from filling
// memory: the system's buffers push back instead.
constexpr qint64 kSocketReadBuffer = 256 * 1024;

// A linger time of zero makes closing the socket send a reset instead of
// an orderly shutdown.
void resetOnClose(qintptr descriptor)
{
    if (descriptor == -1)
        return;
    linger value{};
    value.l_onoff = 1;
    value.l_linger = 0;
#if defined(Q_OS_WIN)
    ::setsockopt(SOCKET(descriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value),
                 int(sizeof value));
#else
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &value, sizeof value);
#endif
}

// Stops sending: the peer reads the end of the stream once it has read
// everything before it, while we can still read what it sends.
void shutdownSending(qintptr descriptor)
{
    if (descriptor == -1)
        return;
#if defined(Q_OS_WIN)
    ::shutdown(SOCKET(descriptor), SD_SEND);
#else
    ::shutdown(int(descriptor), SHUT_WR);
#endif
}

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Whether a comma-separated header value lists the token, ignoring case.
bool listsToken(const QByteArray& value, const char* token)
{
    const QList<QByteArray> parts = value.split(',');
    for (const QByteArray& part : parts) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isAllDigits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool statusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, Dispatch dispatch, QObject* parent)
    : QObject(parent), m_socket(socket), m_dispatch(std::move(dispatch))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kSocketReadBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            finish();
    });
    // Bytes may have arrived before the connection was handed over.
    QTimer::singleShot(0, this, &HttpConnection::process);
}

void HttpConnection::readAvailable()
{
    if (m_socket->bytesAvailable() > 0)
        m_buffer.append(m_socket->readAll());
}

void HttpConnection::process()
{
    if (m_state == State::Closed) {
        m_socket->readAll(); // a closing connection reads nothing more
        return;
    }
    // An answer given inside the handler brings us back here; the loop
    // below then goes on with the next request.
    if (m_processing)
        return;
    const QScopedValueRollback<bool> guard(m_processing, true);

    for (;;) {
        if (m_state == State::Head) {
            readAvailable();
            // Empty lines before a request line are allowed and ignored.
            while (m_buffer.startsWith("\r\n"))
                m_buffer.remove(0, 2);
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > HttpServer::kMaxHeadBytes)
                    refuse(431);
                return;
            }
            if (end > HttpServer::kMaxHeadBytes) {
                refuse(431);
                return;
            }
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            if (!parseHead(head))
                return;
            m_state = State::Body;
        }
        if (m_state == State::Body) {
            readAvailable();
            if (m_buffer.size() < m_bodyLength)
                return;
            m_current.body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength);
            dispatchCurrent();
            continue; // answered at once: read on; otherwise the state stops the loop
        }
        return;
    }
}

bool HttpConnection::parseHead(const QByteArray& head)
{
    m_current = HttpRequest();
    m_bodyLength = 0;

    const QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> clean;
    clean.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every line but the last must end in CRLF; the split removed the
        // LF, and the last one lost its CRLF to the blank line.
        const QByteArray& line = lines[i];
        const bool last = i == lines.size() - 1;
        if (!last && !line.endsWith('\r')) {
            refuse(400);
            return false;
        }
        clean.append(last ? line : line.chopped(1));
        if (clean.last().contains('\r') || clean.last().contains('\0')) {
            refuse(400);
            return false;
        }
    }
    if (clean.size() - 1 > HttpServer::kMaxHeaderCount) {
        refuse(431);
        return false;
    }

    const QList<QByteArray> parts = clean.first().split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty()) {
        refuse(400);
        return false;
    }
    const QByteArray& version = parts[2];
    if (!version.startsWith("HTTP/")) {
        refuse(400);
        return false;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        refuse(505);
        return false;
    }
    const bool http10 = version == "HTTP/1.0";
    m_current.method = parts[0];
    m_current.target = parts[1];
    for (char c : m_current.target) {
        if (uchar(c) <= 0x20 || c == 0x7f) {
            refuse(400);
            return false;
        }
    }

    QByteArray pathAndQuery = m_current.target;
    if (!pathAndQuery.startsWith('/')) {
        // The absolute form a proxy would see; "*" and other forms are refused.
        const QUrl url(QString::fromLatin1(pathAndQuery), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
            refuse(400);
            return false;
        }
        pathAndQuery = url.path(QUrl::FullyEncoded).toLatin1();
        if (pathAndQuery.isEmpty())
            pathAndQuery = "/";
        if (url.hasQuery())
            pathAndQuery += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    const qsizetype hash = pathAndQuery.indexOf('#');
    if (hash >= 0)
        pathAndQuery.truncate(hash);
    const qsizetype mark = pathAndQuery.indexOf('?');
    m_current.path =
        QByteArray::fromPercentEncoding(mark < 0 ? pathAndQuery : pathAndQuery.left(mark));
    if (mark >= 0)
        m_current.query = QUrlQuery(QString::fromUtf8(pathAndQuery.mid(mark + 1)));

    QByteArray contentLength;
    for (qsizetype i = 1; i < clean.size(); ++i) {
        const QByteArray& line = clean[i];
        const qsizetype colon = line.indexOf(':');
        // A line starting with white space would fold onto the previous
        // one, a form that is no longer allowed.
        if (colon <= 0 || !isToken(line.left(colon))) {
            refuse(400);
            return false;
        }
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            if (!isAllDigits(value) || (!contentLength.isNull() && contentLength != value)) {
                refuse(400);
                return false;
            }
            contentLength = value;
        }
        m_current.headers.append({name, value});
    }

    if (m_current.hasHeader("Transfer-Encoding")) {
        refuse(501); // chunked request bodies are not supported
        return false;
    }
    if (!contentLength.isNull()) {
        // Leading zeros are allowed; compare the length without them.
        QByteArray digits = contentLength;
        while (digits.size() > 1 && digits.startsWith('0'))
            digits.remove(0, 1);
        bool ok = false;
        const qlonglong length = digits.size() <= 12 ? digits.toLongLong(&ok) : -1;
        if (!ok || length > HttpServer::kMaxBodyBytes) {
            refuse(413);
            return false;
        }
        m_bodyLength = qsizetype(length);
    }

    const QByteArray connection = m_current.header("Connection");
    m_closeAfter = http10 ? !listsToken(connection, "keep-alive") : listsToken(connection, "close");
    m_headOnly = m_current.method == "HEAD";

    if (m_bodyLength > 0 && listsToken(m_current.header("Expect"), "100-continue"))
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void HttpConnection::dispatchCurrent()
{
    m_state = State::Waiting;
    const quint64 serial = ++m_serial;
    HttpResponder responder(this, serial);
    try {
        m_dispatch(m_current, responder);
    } catch (const std::exception& e) {
        respond(serial, 500, e.what(), "text/plain; charset=utf-8", {});
    } catch (...) {
        respond(serial, 500, "handler failed", "text/plain; charset=utf-8", {});
    }
}

bool HttpConnection::respond(quint64 serial, int status, const QByteArray& body,
                             const QByteArray& contentType, const HttpHeaders& headers)
{
    if (serial != m_serial || m_state != State::Waiting)
        return false;
    if (status < 100 || status > 999)
        status = 500;

    HttpHeaders extra;
    for (const auto& header : headers) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            header.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            continue; // the length is always the body's own
        if (header.first.compare("Connection", Qt::CaseInsensitive) == 0) {
            m_closeAfter = m_closeAfter || listsToken(header.second, "close");
            continue;
        }
        extra.append(header);
    }

    const bool withBody = statusHasBody(status);
    QByteArray out;
    out.reserve(256 + (withBody ? body.size() : 0));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (withBody) {
        if (!contentType.isEmpty())
            out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    out += m_closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto& header : extra)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n";
    if (withBody && !m_headOnly)
        out += body;

    m_socket->write(out);
    m_answered = serial;
    m_current = HttpRequest();
    if (m_closeAfter) {
        closeGracefully();
        return true;
    }
    m_state = State::Head;
    // Go on with a request that may already be waiting, but not from inside
    // the caller's stack.
    if (!m_processing)
        QTimer::singleShot(0, this, &HttpConnection::process);
    return true;
}

bool HttpConnection::writeRaw(quint64 serial, const QByteArray& bytes)
{
    if (serial != m_serial || (m_state != State::Waiting && m_state != State::Raw))
        return false;
    m_state = State::Raw;
    m_answered = serial;
    m_socket->write(bytes);
    return true;
}

void HttpConnection::close(quint64 serial)
{
    if (serial == m_serial)
        closeGracefully();
}

void HttpConnection::abort(quint64 serial)
{
    if (serial == m_serial)
        resetNow();
}

bool HttpConnection::isOpen(quint64 serial) const
{
    return serial == m_serial && (m_state == State::Waiting || m_state == State::Raw) &&
           m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::shutdown()
{
    m_state = State::Closed;
    m_socket->abort();
    deleteLater();
}

void HttpConnection::resetNow()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        finish();
        return;
    }
    m_socket->flush();
    resetOnClose(m_socket->socketDescriptor());
    shutdown();
}

void HttpConnection::refuse(int status)
{
    // The request could not be read, so there is no way to find the next
    // one: answer and close.
    const QByteArray body = reasonPhrase(status) + '\n';
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                     "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_socket->write(out);
    closeGracefully();
}

void HttpConnection::closeGracefully()
{
    // Closing a socket that still has unread input sends a reset, and a
    // reset can make the client lose the answer it has not read yet. So
    // send the answer, then the end of the stream, drop whatever the client
    // still sends, and close once it closes too (or gives no sign).
    if (m_closing)
        return;
    m_closing = true;
    m_state = State::Closed;
    m_buffer.clear();
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        finish();
        return;
    }
    QTimer::singleShot(kLingerMs, this, &HttpConnection::shutdown);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::endSendingWhenWritten);
    if (auto* ssl = qobject_cast<QSslSocket*>(m_socket))
        connect(ssl, &QSslSocket::encryptedBytesWritten, this,
                &HttpConnection::endSendingWhenWritten);
    endSendingWhenWritten();
    m_socket->readAll();
}

void HttpConnection::endSendingWhenWritten()
{
    if (m_sendingEnded)
        return;
    m_socket->flush();
    qint64 pending = m_socket->bytesToWrite();
    if (auto* ssl = qobject_cast<QSslSocket*>(m_socket))
        pending += ssl->encryptedBytesToWrite();
    if (pending > 0)
        return;
    m_sendingEnded = true;
    shutdownSending(m_socket->socketDescriptor());
}

void HttpConnection::finish()
{
    m_state = State::Closed;
    deleteLater();
}

} // namespace tickora::httpd
