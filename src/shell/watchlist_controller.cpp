/*
 * Joins the stored watchlist, its price alerts, the quote requests and the panel, which do not
 * know each other except that the quotes read the list. A change to the list comes back as the
 * list's own signal and rebuilds the panel's rows, so the code that adds or removes a company
 * leaves the panel alone. Quotes flow the other way: each arriving reading goes to its row first
 * and then, if it has a price, to the alert check, which may raise balloons.
 */
#include "shell/watchlist_controller.h"

#include "alerts/price_alerts.h"
#include "alerts/watchlist.h"
#include "alerts/watchlist_quotes.h"
#include "shell/price_alert_dialog.h"
#include "shell/watchlist_panel.h"

#include <QPointer>

namespace tickora::shell {

WatchlistController::WatchlistController(QNetworkAccessManager& network, QSettings& settings,
                                         NameOf nameOf, SymbolOf symbolOf, QWidget* panelParent,
                                         QObject* parent)
    : QObject(parent), m_nameOf(std::move(nameOf))
{
    // The list must exist before the quotes, which are given a reference to it. These three
    // objects belong to the controller, the panel to its widget parent.
    m_watchlist = new alerts::Watchlist(settings, this);
    m_alerts = new alerts::PriceAlerts(settings, this);
    m_quotes = new alerts::WatchlistQuotes(network, *m_watchlist, std::move(symbolOf), this);
    m_panel = new WatchlistPanel(panelParent);

    connect(m_watchlist, &alerts::Watchlist::changed, this, &WatchlistController::showList);
    connect(m_panel, &WatchlistPanel::companyChosen, this, &WatchlistController::companyChosen);
    connect(m_panel, &WatchlistPanel::reordered, m_watchlist, &alerts::Watchlist::reorder);
    // The alert goes before the company, so that whoever reacts to the shorter list no longer
    // finds levels for it.
    connect(m_panel, &WatchlistPanel::removeRequested, this, [this](const QString& code) {
        m_alerts->remove(code);
        m_watchlist->remove(code);
    });
    connect(m_panel, &WatchlistPanel::alertRequested, this, &WatchlistController::editAlert);
    connect(m_quotes, &alerts::WatchlistQuotes::quoteFailed, m_panel, &WatchlistPanel::showFailure);
    connect(m_quotes, &alerts::WatchlistQuotes::quoteArrived, this,
            [this](const QString& code, const market::QuoteReading& reading) {
                m_panel->showQuote(code, reading);
                // A reading without a price is still shown in its row, but there is nothing to
                // compare with the levels.
                if (!reading.price)
                    return;
                // One price can yield several crossings, and each gets a balloon of its own.
                for (const alerts::Crossing& crossing : m_alerts->observe(code, *reading.price)) {
                    emit alertRaised({alerts::kPriceAlertTitle,
                                      alerts::crossingText(crossing, m_nameOf(code)),
                                      QSystemTrayIcon::Information, 6000});
                }
            });
    // The stored list is shown without waiting for a change. The listChanged sent here reaches
    // nobody, as no one can connect before the constructor returns.
    showList();
}

void WatchlistController::setRequestLimits(int timeoutMs, int deadlineMs)
{
    m_quotes->setRequestLimits(timeoutMs, deadlineMs);
}

void WatchlistController::toggle(const QString& code)
{
    if (code.isEmpty())
        return;
    if (m_watchlist->contains(code)) {
        m_alerts->remove(code);
        m_watchlist->remove(code);
        return;
    }
    // A full list leaves everything as it was, so the method ends before any quote is asked for.
    if (m_watchlist->add(code) == alerts::Watchlist::Added::Full) {
        emit statusMessage(QStringLiteral("ウォッチリストには%1社まで登録できます。")
                               .arg(alerts::Watchlist::kMaxCompanies));
        return;
    }
    m_quotes->refreshAll(); // the new row's figures at once
}

void WatchlistController::refresh()
{
    if (!m_watchlist->isEmpty())
        m_quotes->refreshAll();
}

void WatchlistController::editAlert(const QString& code)
{
    if (!m_watchlist->contains(code))
        return;
    const auto levels = m_alerts->levelsOf(code);
    const QString name = m_nameOf(code);
    // exec() runs its own event loop, in which the parent window may be destroyed and take the
    // dialog with it. The guarded pointer is null then: the result is not read, and the delete
    // below does nothing.
    QPointer<PriceAlertDialog> dialog = new PriceAlertDialog(
        name.isEmpty() ? code : code + u' ' + name, levels ? levels->upper : std::nullopt,
        levels ? levels->lower : std::nullopt, m_panel->window());
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (accepted)
        m_alerts->set(code, dialog->upper(), dialog->lower(), m_panel->priceOf(code));
    delete dialog;
}

void WatchlistController::showList()
{
    QList<QPair<QString, QString>> rows;
    for (const QString& code : m_watchlist->codes())
        rows << qMakePair(code, m_nameOf(code));
    // The rows come before the signal, so a listener that measures the panel finds its new height.
    m_panel->setCompanies(rows);
    emit listChanged();
}

} // namespace tickora::shell
