#pragma once

#include "company/company_master.h"
#include "http_server.h"
#include "market_model.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <functional>

namespace tickora::sample {

// A stand-in for the ORIVEX market-data service on the loopback interface:
// quotes, the community vote, the important-IR feed, the news feed and two
// small web pages, for every company of a company master. Quotes and feeds
// are made up from the clock; votes are kept in memory while it runs.
class SampleService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int kDefaultFeedIntervalSeconds = 180;

    explicit SampleService(company::CompanyMaster master, QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 takes any free port.
    bool listen(quint16 port = 0);
    bool listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port = 0,
                   const QList<QSslCertificate>& chain = {});
    quint16 port() const { return m_server->port(); }
    QUrl baseUrl() const { return m_server->baseUrl(); }
    QString errorString() const { return m_server->errorString(); }

    // The clock that quotes and feeds follow; the real one by default.
    void setClock(Clock clock);
    // How often a new IR item and a new notice appear; at least 1 second.
    void setFeedIntervalSeconds(int seconds);
    int feedIntervalSeconds() const { return m_feedInterval; }
    // Makes the IR endpoint answer HTTP 500, so a client falls back to the
    // notices endpoint.
    void setFailIr(bool fail) { m_failIr = fail; }
    bool failIr() const { return m_failIr; }
    // Called with each request before it is answered, e.g. to log it.
    using RequestObserver = std::function<void(const httpd::HttpRequest&)>;
    void setRequestObserver(RequestObserver observer) { m_observer = std::move(observer); }

    const company::CompanyMaster& master() const { return m_master; }

private:
    void handle(const httpd::HttpRequest& request, httpd::HttpResponder& responder);
    void quote(const httpd::HttpRequest& request, httpd::HttpResponder& responder);
    void voteSummary(const httpd::HttpRequest& request, httpd::HttpResponder& responder);
    void castVote(const httpd::HttpRequest& request, httpd::HttpResponder& responder);
    void homePage(httpd::HttpResponder& responder);
    void companyPage(const QString& code, httpd::HttpResponder& responder);

    const company::Company* companyByCode(const QString& code) const;
    VoteCounts& votesFor(const QString& code);
    QJsonObject voteJson(const QString& code);

    httpd::HttpServer* m_server;
    company::CompanyMaster m_master;
    QHash<QString, int> m_bySymbol; // upper-cased symbol -> row
    QHash<QString, VoteCounts> m_votes;
    Clock m_clock;
    int m_feedInterval = kDefaultFeedIntervalSeconds;
    bool m_failIr = false;
    RequestObserver m_observer;
};

} // namespace tickora::sample
