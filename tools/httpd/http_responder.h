#pragma once

#include "http_request.h"

#include <QByteArray>
#include <QJsonValue>
#include <QPointer>

namespace tickora::httpd {

class HttpConnection;

// A handle on the answer to one request. It is a small value: copy it into
// a timer's lambda to answer later. Every copy refers to the same request;
// the first answer wins and later ones do nothing. Once the client has gone
// away, or the connection has moved on, every call does nothing.
//
// A request that is never answered keeps its connection open (without
// reading further requests from it) until the client gives up or the server
// is destroyed.
class HttpResponder {
public:
    HttpResponder() = default; // answers nothing

    // Sends a complete response with Content-Length and Connection headers
    // added. Returns false when the request can no longer be answered.
    bool respond(int status, const QByteArray& body = {},
                 const QByteArray& contentType = "application/json; charset=utf-8",
                 const HttpHeaders& headers = {});
    // The same with a compact JSON text of any JSON value as the body.
    bool respondJson(int status, const QJsonValue& value, const HttpHeaders& headers = {});

    // Writes bytes to the connection as they are: a hand-made status line,
    // a wrong Content-Length, half a body. From the first raw write on the
    // connection serves no further request; end it with close() or abort().
    bool writeRaw(const QByteArray& bytes);
    // Sends what was written, then closes the connection in order.
    void close();
    // Resets the connection at once (TCP RST). Bytes not yet handed to the
    // system are dropped.
    void abort();

    // The client is still connected and this request is still the one the
    // connection waits on (or is in raw mode).
    bool isOpen() const;
    // respond() or writeRaw() has been called for this request.
    bool isAnswered() const;

private:
    friend class HttpConnection;
    HttpResponder(HttpConnection* connection, quint64 serial);

    QPointer<HttpConnection> m_connection;
    quint64 m_serial = 0;
};

// Compact JSON text of any JSON value, scalars included.
QByteArray toJsonText(const QJsonValue& value);

// The standard reason phrase of a status code ("Not Found"), or "Unknown".
QByteArray reasonPhrase(int status);

} // namespace tickora::httpd
