/*
 * Answers requests from a table keyed by path. The one handler set in the constructor records a
 * request before it looks up the route, so paths that end in 404 also show in requestsTo() and
 * requestCount(). The lookup happens anew for each request, so a test can set or replace routes
 * while the server runs.
 */
#include "routed_server.h"

namespace tickora::test {

RoutedServer::RoutedServer()
{
    m_server.setHandler([this](const httpd::HttpRequest& request, httpd::HttpResponder& r) {
        m_requests << request;
        const auto found = m_routes.find(request.path);
        // A stored route may itself be empty, for instance one taken from routeOf() and put back;
        // it gets 404 too, since calling an empty function would throw.
        if (found != m_routes.end() && found->second)
            found->second(request, r);
        else
            r.respond(404, "{}");
    });
}

bool RoutedServer::listen()
{
    if (!m_server.listen())
        return false;
    // Set after listening has succeeded, since the URL carries the port that was obtained.
    qputenv("TICKORA_SERVICE_ORIGIN", m_server.baseUrl().toString().toUtf8());
    return true;
}

void RoutedServer::reset()
{
    m_routes.clear();
    m_requests.clear();
}

void RoutedServer::route(const QByteArray& path, Route answer)
{
    m_routes[path] = std::move(answer);
}

void RoutedServer::serve(const QByteArray& path, int status, const QByteArray& body)
{
    // Captured by value, as the route runs after this call has returned.
    route(path, [status, body](const httpd::HttpRequest&, httpd::HttpResponder& r) {
        r.respond(status, body);
    });
}

RoutedServer::Route RoutedServer::routeOf(const QByteArray& path) const
{
    const auto found = m_routes.find(path);
    return found != m_routes.end() ? found->second : Route();
}

QList<httpd::HttpRequest> RoutedServer::requestsTo(const QByteArray& path) const
{
    QList<httpd::HttpRequest> out;
    for (const httpd::HttpRequest& r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

int RoutedServer::requestCount(const QByteArray& path) const
{
    return int(requestsTo(path).size());
}

} // namespace tickora::test
