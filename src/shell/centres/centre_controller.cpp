/*
 * Opens the IR centre or the news centre as a dialog over the window and blocks in exec until it
 * closes. The two differ in their order: IR cards are built from items already held and marked
 * read before the dialog runs, while news opens on a loading text, is filled by a callback when
 * the fetch answers, and is marked read after closing. Items, unread counts and the marking belong
 * to the feed poller, so the controller keeps no state between two openings.
 */
#include "shell/centres/centre_controller.h"

#include "alerts/centre_cards.h"
#include "alerts/feed_poller.h"
#include "alerts/feed_rules.h"
#include "company/company_catalog.h"
#include "shell/centres/centre_dialog.h"
#include "shell/common/page_opener.h"
#include "shell/window/tickora_window.h"
#include "watchlist/watchlist.h"

#include <QPointer>

namespace tickora::shell {

CentreController::CentreController(alerts::FeedPoller& feeds, company::CompanyCatalog& companies,
                                   const watchlist::Watchlist& watchlist, TickoraWindow& window,
                                   PageOpener& pages, QObject* parent)
    : QObject(parent), m_feeds(feeds), m_companies(companies), m_watchlist(watchlist),
      m_window(window), m_pages(pages)
{
}

void CentreController::openLinks(CentreDialog& dialog)
{
    // The dialog is also the context object, so the connection ends with it and `d` is not used
    // after it is gone.
    connect(&dialog, &CentreDialog::linkClicked, &dialog, [this, d = &dialog](const QUrl& url) {
        if (!m_pages.open(url))
            d->showLinkFailure(PageOpener::kFailedText);
    });
}

void CentreController::openFromBell()
{
    if (alerts::bellChoice(m_feeds.unreadIrCount(), m_feeds.unreadNewsCount()) ==
        alerts::Centre::News)
        openNewsCentre();
    else
        openIrCentre();
}

void CentreController::openIrCentre()
{
    m_window.restoreFromAnywhere();
    // exec runs its own event loop, in which the parent window could be destroyed and take the
    // dialog along; the QPointer then turns null.
    QPointer<CentreDialog> dialog = new CentreDialog(kIrCentre, &m_window);
    openLinks(*dialog);
    const QList<market::IrItem>& items = m_feeds.irItems();
    if (items.isEmpty()) {
        dialog->showNote(kIrCentre.emptyText);
    } else {
        QList<alerts::CardContent> cards;
        for (qsizetype i = 0; i < items.size() && i < alerts::kIrCentreMaxCards; ++i)
            cards.append(alerts::irCard(items[i],
                                        m_companies.nameOf(market::irCompanyCode(items[i])),
                                        m_watchlist.watches(items[i])));
        dialog->showCards(cards);
    }

    // Everything listed counts as read before the user sees it.
    m_feeds.markIrRead();

    // Emitted before exec, which returns only after closing; a listener gets the dialog with its
    // list already filled.
    emit centreOpened(dialog);
    dialog->exec();
    delete dialog; // released once closed (a null QPointer deletes nothing)
}

void CentreController::openNewsCentre()
{
    m_window.restoreFromAnywhere();
    QPointer<CentreDialog> dialog = new CentreDialog(kNewsCentre, &m_window);
    openLinks(*dialog);
    dialog->showNote(kNewsLoadingText);

    // The reply may outlive the dialog; it then still replaces the list.
    m_feeds.fetchNewsList(dialog, [this, dialog](const QString& failure) {
        const QList<market::NewsItem>& items = m_feeds.newsItems();
        // Failure is tested first, so a failed fetch with no items does not read as an empty list.
        if (!failure.isEmpty()) {
            dialog->showNote(kNewsFailedPrefix + failure, CentreDialog::NoteKind::Failure);
        } else if (items.isEmpty()) {
            dialog->showNote(kNewsCentre.emptyText);
        } else {
            QList<alerts::CardContent> cards;
            for (const market::NewsItem& item : items)
                cards.append(alerts::newsCard(item));
            dialog->showCards(cards);
        }
    });

    emit centreOpened(dialog);
    dialog->exec();
    delete dialog;

    m_feeds.markNewsRead();
}

} // namespace tickora::shell
