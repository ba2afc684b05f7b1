#pragma once

#include "market/quote.h"
#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <optional>

namespace tickora::company {
class CompanyCatalog;
}
namespace tickora::watchlist {
class Holdings;
class PriceAlerts;
class Watchlist;
class WatchlistQuotes;
struct Crossing;
} // namespace tickora::watchlist

namespace tickora::shell {

class WatchlistPanel;

// The watchlist feature between its units and its panel: it keeps the panel
// in step with the stored list, refreshes the rows on request, keeps each
// row's last price and checks every new one against the price levels, and
// opens the alert dialog from a row's menu.
class WatchlistController : public QObject {
    Q_OBJECT
public:
    // None is owned; all must outlive the controller.
    WatchlistController(watchlist::Watchlist& list, watchlist::PriceAlerts& levels,
                        watchlist::Holdings& holdings, watchlist::WatchlistQuotes& quotes,
                        company::CompanyCatalog& companies, WatchlistPanel& panel,
                        QObject* parent = nullptr);

    // Adds the company, or removes it when it is listed already; a 21st is
    // refused with a message.
    void toggle(const QString& code);
    // Takes a row off the list (its levels with it); the removal can be
    // undone until the next one.
    void remove(const QString& code);
    // Puts the last removed row back in its place, with its levels.
    void undoRemove();
    void refresh();
    // How often the rows refresh by themselves, in seconds; 0: never, and a
    // row's menu then offers to refresh it and the alert dialog says when
    // levels are checked.
    void setRefreshSeconds(int seconds);
    // Opens the alert dialog of a listed company, modally.
    void editAlert(const QString& code);
    // Opens the holding dialog of a listed company, modally.
    void editHolding(const QString& code);
    // The last price a row's quote gave; empty before its first one.
    std::optional<double> lastPrice(const QString& code) const;

signals:
    void companyChosen(const QString& code);
    void statusMessage(const QString& text);
    // A row was removed: `text` says which, and the removal can be undone.
    void removedWithUndo(const QString& text);
    // A row's price reached or crossed one of its levels; `name` is the
    // company's name from the master, empty when unlisted.
    void crossed(const tickora::watchlist::Crossing& crossing, const QString& name);
    // The listed codes have changed (and with them maybe the panel's size).
    void listChanged();

private:
    void showList();
    void showAlertMarks();
    // Each held row's second line and the summary above the rows.
    void showHoldings();
    void showHolding(const QString& code);
    void showSummary();
    QString displayName(const QString& code);

    watchlist::Watchlist& m_list;
    watchlist::PriceAlerts& m_levels;
    watchlist::Holdings& m_holdings;
    watchlist::WatchlistQuotes& m_quotes;
    company::CompanyCatalog& m_companies;
    WatchlistPanel& m_panel;
    QHash<QString, double> m_lastPrices;
    // Each row's last good quote, and the rows whose last refresh failed.
    QHash<QString, market::QuoteReading> m_readings;
    QSet<QString> m_failed;
    // The codes the panel shows, to tell a company new to the list.
    QSet<QString> m_shownCodes;
    bool m_autoRefresh = true;
    // The last removal, while it can be undone.
    struct Removed {
        QString code;
        qsizetype index = -1;
        std::optional<watchlist::PriceLevels> levels;
        std::optional<watchlist::Holding> holding;
    };
    std::optional<Removed> m_removed;
};

} // namespace tickora::shell
