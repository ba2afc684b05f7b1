/*
 * Links the stored list, levels, holdings and quotes to the panel, which it alone tells what to
 * show here. A request from the panel changes a store, the store's changed signal calls one of the
 * show methods, and that method reads the stores afresh and pushes the result into the panel.
 * Quotes take a path of their own: a reply is kept by code, shown in its row, and its traded price
 * is checked against the levels. The kept readings, failures and last prices also feed the summary
 * and the two dialogs, so a removal has to clear them along with the stores.
 */
#include "shell/watchlist/watchlist_controller.h"

#include "company/company_catalog.h"
#include "core/number_format.h"
#include "shell/watchlist/holding_dialog.h"
#include "shell/watchlist/price_alert_dialog.h"
#include "shell/watchlist/watchlist_panel.h"
#include "watchlist/portfolio.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"

#include <QPointer>

namespace tickora::shell {

WatchlistController::WatchlistController(watchlist::Watchlist& list, watchlist::PriceAlerts& levels,
                                         watchlist::Holdings& holdings,
                                         watchlist::WatchlistQuotes& quotes,
                                         company::CompanyCatalog& companies, WatchlistPanel& panel,
                                         QObject* parent)
    : QObject(parent), m_list(list), m_levels(levels), m_holdings(holdings), m_quotes(quotes),
      m_companies(companies), m_panel(panel)
{
    connect(&m_holdings, &watchlist::Holdings::changed, this, &WatchlistController::showHoldings);
    connect(&m_panel, &WatchlistPanel::holdingRequested, this, &WatchlistController::editHolding);
    connect(&m_list, &watchlist::Watchlist::changed, this, &WatchlistController::showList);
    connect(&m_levels, &watchlist::PriceAlerts::changed, this,
            &WatchlistController::showAlertMarks);
    connect(&m_panel, &WatchlistPanel::companyChosen, this, &WatchlistController::companyChosen);
    // The panel already shows the new order when this signal comes; the stored list only has to
    // take it over.
    connect(&m_panel, &WatchlistPanel::reordered, &m_list, &watchlist::Watchlist::reorder);
    connect(&m_panel, &WatchlistPanel::removeRequested, this, &WatchlistController::remove);
    connect(&m_panel, &WatchlistPanel::alertRequested, this, &WatchlistController::editAlert);
    connect(&m_panel, &WatchlistPanel::refreshRequested, &m_quotes,
            &watchlist::WatchlistQuotes::refreshOne);
    // The summary sums every row: once a refresh is all in, not per reply.
    connect(&m_quotes, &watchlist::WatchlistQuotes::allDone, this, [this] {
        // With nothing held there is nothing to sum, and a summary cleared earlier by
        // showHoldings() needs no second pass.
        if (!m_holdings.all().isEmpty())
            showSummary();
    });
    // The last good reading stays in m_readings, so a failed row keeps its old figures; the code
    // stays in m_failed until its next quote arrives, and the summary is given both.
    connect(&m_quotes, &watchlist::WatchlistQuotes::quoteFailed, this, [this](const QString& code) {
        m_panel.showFailure(code);
        m_failed.insert(code);
    });
    connect(&m_quotes, &watchlist::WatchlistQuotes::quoteArrived, this,
            [this](const QString& code, const market::QuoteReading& reading) {
                // Kept before anything is shown, since the summary and the holding dialog read the
                // figures from here and not from the panel.
                m_readings.insert(code, reading);
                m_failed.remove(code);
                // A held row's second line changes with its figures, in the
                // same step; the summary follows once the batch is in.
                if (const auto holding = m_holdings.of(code)) {
                    const watchlist::HeldLine line =
                        watchlist::heldLine(*holding, watchlist::holdingFigures(*holding, reading));
                    m_panel.showQuote(code, reading, line.text, line.direction);
                } else {
                    m_panel.showQuote(code, reading);
                }
                // Only a real trade's price counts for the levels; a
                // placeholder 0 or a text leaves them as they are.
                if (!reading.tradePrice)
                    return;
                // Stored before the levels are checked, so that whoever handles crossed() and asks
                // lastPrice() gets the price that caused it.
                m_lastPrices.insert(code, *reading.tradePrice);
                for (const watchlist::Crossing& crossing :
                     m_levels.observe(code, *reading.tradePrice))
                    emit crossed(crossing, m_companies.nameOf(code));
            });
    // Filled before the first showList(), which would otherwise take every stored code for a new
    // one and ask for each quote separately.
    m_shownCodes = QSet<QString>(m_list.codes().cbegin(), m_list.codes().cend());
    showList();
}

void WatchlistController::toggle(const QString& code)
{
    if (code.isEmpty())
        return;
    if (m_list.contains(code)) {
        remove(code);
        return;
    }
    // Only a full list is answered with a message; nothing has been added then, so no quotes are
    // asked for either.
    if (m_list.add(code) == watchlist::Watchlist::Added::Full) {
        emit statusMessage(QStringLiteral("ウォッチリストには%1社まで登録できます。")
                               .arg(watchlist::Watchlist::kMaxCompanies));
        return;
    }
    m_quotes.refreshAll(); // the new row's figures at once
}

void WatchlistController::remove(const QString& code)
{
    if (!m_list.contains(code))
        return;
    // Taken before the stores below forget the row, as undoRemove() has no other source for its
    // place, levels and holding. It replaces the removal kept before, so only the latest one can
    // be undone.
    m_removed = Removed{code, m_list.indexOf(code), m_levels.levelsOf(code), m_holdings.of(code)};
    m_levels.remove(code);
    m_holdings.remove(code);
    m_lastPrices.remove(code);
    m_readings.remove(code);
    m_failed.remove(code);
    // The list comes last: when its changed signal runs showList(), the levels, the holding and
    // the kept figures of this code are already gone.
    m_list.remove(code);
    emit removedWithUndo(displayName(code) + QStringLiteral(" をウォッチリストから外しました。"));
}

void WatchlistController::undoRemove()
{
    if (!m_removed)
        return;
    // Copied out because the reset destroys the original. Resetting before anything is put back
    // means one removal is undone at most once, even if the list refuses the row.
    const Removed removed = *m_removed;
    m_removed.reset();
    // If the list does not take the row, say because it has filled up meanwhile, the levels and
    // the holding are not restored either; they would belong to no row.
    if (m_list.add(removed.code, removed.index) != watchlist::Watchlist::Added::Yes)
        return;
    // The row has to be back first: showAlertMarks() and showHoldings() walk the listed codes, so
    // a level or holding restored earlier would not be shown by its own signal.
    if (removed.levels)
        m_levels.restore(removed.code, *removed.levels);
    if (removed.holding)
        m_holdings.set(removed.code, *removed.holding);
    // remove() dropped the row's reading and last price, so the row put back has no figures until
    // a new quote comes.
    m_quotes.refreshOne(removed.code);
    emit statusMessage(displayName(removed.code) +
                       QStringLiteral(" をウォッチリストに戻しました。"));
}

QString WatchlistController::displayName(const QString& code)
{
    const QString name = m_companies.nameOf(code);
    // Code 1234 with the name ABC gives "1234 ABC"; a code the catalog has no name for stands
    // alone.
    return name.isEmpty() ? code : code + u' ' + name;
}

// Goes over every listed row, not only those with levels: an empty text is what takes the mark off
// a row whose levels were cleared. With both levels set the text holds the upper one, " / " and
// the lower one; with a single level there is no separator.
void WatchlistController::showAlertMarks()
{
    for (const QString& code : m_list.codes()) {
        const auto levels = m_levels.levelsOf(code);
        QStringList parts;
        if (levels && levels->upper)
            parts << QStringLiteral("上限 ") + core::formatPrice(*levels->upper) + u'円';
        if (levels && levels->lower)
            parts << QStringLiteral("下限 ") + core::formatPrice(*levels->lower) + u'円';
        m_panel.setAlertLevels(code, parts.join(QStringLiteral(" / ")));
    }
}

void WatchlistController::refresh()
{
    if (!m_list.isEmpty())
        m_quotes.refreshAll();
}

void WatchlistController::setRefreshSeconds(int seconds)
{
    // Only whether the rows refresh by themselves matters here, not how often: 60 hides the menu's
    // refresh entry, while 0 or less offers it and adds the note to the alert dialog.
    m_autoRefresh = seconds > 0;
    m_panel.setRefreshOffered(!m_autoRefresh);
}

// Knows only traded prices, as the quote handler skips the others; a row can therefore have a
// reading in m_readings and still no last price.
std::optional<double> WatchlistController::lastPrice(const QString& code) const
{
    const auto it = m_lastPrices.constFind(code);
    return it == m_lastPrices.cend() ? std::nullopt : std::optional<double>(*it);
}

void WatchlistController::editAlert(const QString& code)
{
    if (!m_list.contains(code))
        return;
    // exec() runs an event loop of its own, in which the parent window, and the dialog with it,
    // may be destroyed. The QPointer is null then, which is why it is tested after exec() and
    // before the dialog is read.
    QPointer<PriceAlertDialog> dialog = new PriceAlertDialog(
        displayName(code), lastPrice(code), m_levels.levelsOf(code), m_panel.window());
    // Refreshes go on while it is open; what it says of the levels follows
    // them (this runs after the reply was observed above).
    connect(&m_quotes, &watchlist::WatchlistQuotes::quoteArrived, dialog,
            [this, code, dialog](const QString& arrived) {
                if (arrived == code && dialog)
                    dialog->setCurrent(lastPrice(code), m_levels.levelsOf(code));
            });
    if (!m_autoRefresh)
        dialog->setNote(QStringLiteral("自動更新がオフのため、価格は起動時と、行のメニューの"
                                       "「今すぐ更新」でだけ確かめます。"));
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    // lastPrice() is asked again here, because quotes may have come in while the dialog was open;
    // the levels are set against the newest price, not the one the dialog opened with.
    if (accepted)
        m_levels.set(code, dialog->upper(), dialog->lower(), lastPrice(code));
    delete dialog;
}

void WatchlistController::editHolding(const QString& code)
{
    if (!m_list.contains(code))
        return;
    // The price is copied out of the reading before the dialog opens: a quote arriving meanwhile
    // inserts into m_readings, which can invalidate the iterator.
    const auto reading = m_readings.constFind(code);
    const std::optional<double> price =
        reading != m_readings.cend() ? reading->price : std::nullopt;
    QPointer<HoldingDialog> dialog =
        new HoldingDialog(displayName(code), price, m_holdings.of(code), m_panel.window());
    if (dialog->exec() == QDialog::Accepted && dialog) {
        // An outcome other than these two leaves the holding as it was. The row is not updated
        // here; that follows from the changed signal of the holdings.
        if (dialog->outcome() == HoldingDialog::Outcome::Set)
            m_holdings.set(code, dialog->holding());
        else if (dialog->outcome() == HoldingDialog::Outcome::Cleared)
            m_holdings.remove(code);
    }
    delete dialog;
}

void WatchlistController::showHolding(const QString& code)
{
    const auto holding = m_holdings.of(code);
    // The empty line tells the panel that the row is not held, which also takes its extra height
    // away.
    if (!holding) {
        m_panel.setHolding(code, QString(), market::Direction::Flat);
        return;
    }
    const auto reading = m_readings.constFind(code);
    // A held row without a reading still gets its line, made from the holding alone.
    const auto figures =
        reading == m_readings.cend() ? std::nullopt : watchlist::holdingFigures(*holding, *reading);
    const watchlist::HeldLine line = watchlist::heldLine(*holding, figures);
    m_panel.setHolding(code, line.text, line.direction);
}

void WatchlistController::showSummary()
{
    // Holdings can exist for codes that are not on the list; they are left out, so the sum matches
    // the rows on show.
    QMap<QString, watchlist::Holding> held;
    for (auto it = m_holdings.all().cbegin(); it != m_holdings.all().cend(); ++it) {
        if (m_list.contains(it.key()))
            held.insert(it.key(), *it);
    }
    const watchlist::PortfolioSummary summary = watchlist::summarize(held, m_readings, m_failed);
    // A row not answered yet (just after start, just imported or put back)
    // is waited for: what is on show stays until the batch is in, and
    // with nothing on show yet the figures read "--", never 0円.
    if (summary.waiting > 0 && m_panel.hasSummary())
        return;
    m_panel.setSummary(watchlist::summaryFields(summary), watchlist::summaryNotes(summary),
                       watchlist::directionOf(summary.gainCents));
}

void WatchlistController::showHoldings()
{
    for (const QString& code : m_list.codes())
        showHolding(code);
    // After the rows, since it sums over all of them and needs to run only once.
    showSummary();
}

void WatchlistController::showList()
{
    QList<QPair<QString, QString>> rows;
    for (const QString& code : m_list.codes())
        rows << qMakePair(code, m_companies.nameOf(code));
    // A company new to the list (added, imported, put back) is asked for
    // its quote at once; the rows there at start wait for the first
    // refresh.
    for (const QString& code : m_list.codes())
        if (!m_shownCodes.contains(code))
            m_quotes.refreshOne(code);
    // Replaced as a whole, so a code that left the list is forgotten and counts as new when it
    // returns. With 1001 and 1002 shown and 1001 and 1003 listed, only 1003 was asked for above.
    m_shownCodes = QSet<QString>(m_list.codes().cbegin(), m_list.codes().cend());
    // The rows must exist before the marks and holdings are set, because the panel ignores a code
    // it has no row for.
    m_panel.setCompanies(rows);
    showAlertMarks();
    showHoldings();
    // Last, when the held lines have been set too and the height of the rows is settled.
    emit listChanged();
}

} // namespace tickora::shell
