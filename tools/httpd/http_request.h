#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrlQuery>

namespace tickora::httpd {

// Header fields in the order they were received or are to be sent.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One parsed HTTP/1.x request.
struct HttpRequest {
    QByteArray method;   // as sent, e.g. "GET"
    QByteArray target;   // the request target exactly as sent, e.g. "/api/quote?symbol=7203.T"
    QByteArray path;     // the target's path, percent-decoded, without the query
    QUrlQuery query;     // the target's query; read values with QUrl::FullyDecoded
    HttpHeaders headers; // names as sent, values trimmed
    QByteArray body;     // Content-Length bytes; empty without that header

    // The value of the first header with that name (ASCII case-insensitive),
    // or an empty array when there is none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

} // namespace tickora::httpd
