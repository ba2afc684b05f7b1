#pragma once

#include "shell/balloon.h"

#include <QObject>
#include <functional>

class QNetworkAccessManager;
class QSettings;
class QWidget;

namespace tickora::alerts {
class PriceAlerts;
class Watchlist;
class WatchlistQuotes;
} // namespace tickora::alerts

namespace tickora::shell {

class WatchlistPanel;

// The watchlist feature: the stored list and price alerts, the rows'
// quotes and the panel that shows them. It keeps the panel in step with
// the list, refreshes the rows on request, checks every new price against
// the alert levels, and asks its owner to show a company, to put a message
// in the status line, or to raise a balloon.
class WatchlistController : public QObject {
    Q_OBJECT
public:
    // The name of a listed code (empty when the master does not list it),
    // and the symbol its quote is asked for.
    using NameOf = std::function<QString(const QString& code)>;
    using SymbolOf = std::function<QString(const QString& code)>;

    // `network` and `settings` are not owned; the panel is a child of
    // `panelParent`.
    WatchlistController(QNetworkAccessManager& network, QSettings& settings, NameOf nameOf,
                        SymbolOf symbolOf, QWidget* panelParent, QObject* parent = nullptr);

    WatchlistPanel* panel() const { return m_panel; }
    alerts::Watchlist* watchlist() const { return m_watchlist; }
    alerts::PriceAlerts* priceAlerts() const { return m_alerts; }
    alerts::WatchlistQuotes* quotes() const { return m_quotes; }

    void setRequestLimits(int timeoutMs, int deadlineMs);
    // Adds the company, or removes it when it is listed already; a 21st is
    // refused with a message.
    void toggle(const QString& code);
    void refresh();
    // Opens the alert dialog of a listed company, modally.
    void editAlert(const QString& code);

signals:
    void companyChosen(const QString& code);
    void statusMessage(const QString& text);
    void alertRaised(const tickora::shell::Balloon& balloon);
    // The listed codes have changed (and with them maybe the panel's size).
    void listChanged();

private:
    void showList();

    NameOf m_nameOf;
    alerts::Watchlist* m_watchlist = nullptr;
    alerts::PriceAlerts* m_alerts = nullptr;
    alerts::WatchlistQuotes* m_quotes = nullptr;
    WatchlistPanel* m_panel = nullptr;
};

} // namespace tickora::shell
