#pragma once

#include "company/company.h"
#include "market/quote.h"

#include <QObject>
#include <functional>
#include <optional>

class QSettings;

namespace tickora::company {
class CompanyMaster;
}

namespace tickora::market {

class ServiceClient;

// The company on show and its requests: the quote, the vote summary and the
// user's vote. Only the newest quote request may report: the reply of a
// search that a newer one has overtaken is dropped whole, so one company's
// price never shows under another's name.
class QuoteSession : public QObject {
    Q_OBJECT
public:
    // `client` is not owned and must outlive the session.
    explicit QuoteSession(ServiceClient& client, QObject* parent = nullptr);

    // Makes `company` the one on show and asks for its vote summary and
    // then its quote.
    void show(const company::Company& company);
    // Asks for the quote of the company on show again, quietly: nothing is
    // reset, and a search made meanwhile wins under the newest-request
    // rule. Sends nothing, and returns false, without a company, while a
    // search's quote is pending or while a refresh is still in flight. When
    // the company's last quote had failed, a good refresh reports as
    // quoteArrived (the failure is over) and a failed vote summary is asked
    // for again.
    bool refresh();
    bool isRefreshing() const { return m_refreshInFlight; }

    // Sends a vote ("buy" or "sell") for the company on show; anything else,
    // or no company with a code, does nothing.
    void sendVote(const QString& vote);

    const std::optional<company::Company>& company() const { return m_company; }
    // The code of the company on show, as shown; empty without one.
    QString code() const;
    bool isQuotePending() const { return m_quotePending; }

    // The company on show is kept in `settings` (as quote/last_code), so
    // that a restart shows it again; not owned, must outlive the session.
    void keepLastIn(QSettings& settings);
    // Shows the company kept last, searched as the user would, unless a
    // company is on show already; a code `master` does not list (any more)
    // is passed over.
    void showLast(const company::CompanyMaster* master);

signals:
    // A company has become the one on show; its requests are on their way.
    void companyChanged(const tickora::company::Company& company);
    void quoteArrived(const tickora::market::QuoteDisplay& shown);
    // The values of every quote reply for the company on show that no
    // search has overtaken, a search's or a refresh's, as they came.
    void readingArrived(const QString& code, const tickora::market::QuoteReading& reading);
    void quoteFailed(const QString& reason);
    // The outcome of a refresh that no search has overtaken.
    void refreshArrived(const tickora::market::QuoteDisplay& shown);
    void refreshFailed(const QString& reason);
    // The summary texts, and whether voting is open, of the company on show;
    // a summary requested for a company no longer on show is dropped.
    void voteSummaryArrived(const QString& result, const QString& count, bool votingOpen);
    void voteSummaryFailed(const QString& reason, bool votingOpen);
    void voteSending();
    void voteSent();
    void voteSendFailed(const QString& reason, bool votingOpen);
    // The company on show at a glance (see glanceText), for the tooltips;
    // empty without a name. A failed refresh keeps the last figures.
    void glanceChanged(const QString& glance);

private:
    void showGlance(const QuoteDisplay* shown);
    void fetchVote(const QString& forCode);
    // Sends the quote request of the company on show as the newest one;
    // `done` gets the display or the failure unless a newer request has
    // overtaken it.
    void requestQuote(std::function<void(const std::optional<QuoteDisplay>&, const QString&)> done,
                      std::function<void()> always);

    ServiceClient& m_client;
    QSettings* m_settings = nullptr;
    std::optional<company::Company> m_company;
    // Serial of the newest quote request; replies of older ones are dropped.
    quint64 m_quoteSerial = 0;
    bool m_quotePending = false;
    // The company's last quote, or its last vote summary, failed.
    bool m_quoteFailed = false;
    bool m_voteFailed = false;
    bool m_refreshInFlight = false;
};

} // namespace tickora::market
