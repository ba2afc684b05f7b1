#pragma once

#include "http_server.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <map>

namespace tickora::test {

// A loopback server answering by path: each path has a route the test sets,
// any other path gets 404 with "{}". It records every request it reads.
// listen() also points the program at it (TICKORA_SERVICE_ORIGIN).
class RoutedServer {
public:
    using Route = std::function<void(const httpd::HttpRequest&, httpd::HttpResponder&)>;

    RoutedServer();

    // Listens on any free loopback port; false when it cannot.
    bool listen();
    QUrl baseUrl() const { return m_server.baseUrl(); }
    httpd::HttpServer& server() { return m_server; }

    // Forgets every route and every recorded request.
    void reset();
    void route(const QByteArray& path, Route answer);
    // A route that always answers `status` with `body`.
    void serve(const QByteArray& path, int status, const QByteArray& body);
    // The route of `path`, or an empty function.
    Route routeOf(const QByteArray& path) const;

    const QList<httpd::HttpRequest>& requests() const { return m_requests; }
    QList<httpd::HttpRequest> requestsTo(const QByteArray& path) const;
    int requestCount(const QByteArray& path) const;

private:
    httpd::HttpServer m_server;
    std::map<QByteArray, Route> m_routes;
    QList<httpd::HttpRequest> m_requests;
};

} // namespace tickora::test
