/*
 * Passes each answer on to the connection together with the serial of its request, and leaves it
 * to the connection to judge whether that request can still be answered. The only state held here
 * is a guarded pointer and the serial, so copies stay cheap. When the connection is deleted the
 * pointer turns null, and a copy kept in a timer then gets false or does nothing.
 */
#include "http_responder.h"

#include "http_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tickora::httpd {

HttpResponder::HttpResponder(HttpConnection* connection, quint64 serial)
    : m_connection(connection), m_serial(serial)
{
}

bool HttpResponder::respond(int status, const QByteArray& body, const QByteArray& contentType,
                            const HttpHeaders& headers)
{
    return m_connection && m_connection->respond(m_serial, status, body, contentType, headers);
}

bool HttpResponder::respondJson(int status, const QJsonValue& value, const HttpHeaders& headers)
{
    // Goes through respond(), so the rule that the first answer wins holds for JSON answers too.
    return respond(status, toJsonText(value), "application/json; charset=utf-8", headers);
}

bool HttpResponder::writeRaw(const QByteArray& bytes)
{
    return m_connection && m_connection->writeRaw(m_serial, bytes);
}

void HttpResponder::close()
{
    if (m_connection)
        m_connection->close(m_serial);
}

void HttpResponder::abort()
{
    if (m_connection)
        m_connection->abort(m_serial);
}

bool HttpResponder::isOpen() const
{
    return m_connection && m_connection->isOpen(m_serial);
}

// Turns false once the connection object is gone, even if the request was answered before, so
// false does not prove that no answer was sent.
bool HttpResponder::isAnswered() const
{
    return m_connection && m_connection->isAnswered(m_serial);
}

QByteArray toJsonText(const QJsonValue& value)
{
    // A document holds only arrays and objects; write the value as the one
    // element of an array and take the brackets off.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Compact output puts no whitespace around the element, so exactly one byte goes at each end:
    // the number 5 becomes "[5]", and mid(1, 1) leaves "5".
    return text.mid(1, text.size() - 2);
}

QByteArray reasonPhrase(int status)
{
    static const struct {
        int status;
        const char* phrase;
    } phrases[] = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {422, "Unprocessable Content"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    // The order of the table does not matter; a code without an entry, such as 418, falls through
    // to "Unknown".
    for (const auto& entry : phrases) {
        if (entry.status == status)
            return entry.phrase;
    }
    return "Unknown";
}

} // namespace tickora::httpd
