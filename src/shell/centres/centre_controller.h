#pragma once

#include <QObject>

class QDialog;

namespace tickora::alerts {
class FeedPoller;
}
namespace tickora::company {
class CompanyCatalog;
}
namespace tickora::watchlist {
class Watchlist;
}

namespace tickora::shell {

class CentreDialog;
class PageOpener;
class TickoraWindow;

// The two centres: the bell's choice between them, each dialog with its
// list, and marking what a centre lists as read. Each centre runs its
// dialog modally and returns once it has closed; the dialog is released
// then. The window is brought forward first, since a dialog is its child.
// The cards' links open through `pages`; one the browser does not take is
// said in the dialog too, since it covers the window's status line.
class CentreController : public QObject {
    Q_OBJECT
public:
    // None is owned; all must outlive the controller. IR cards name their
    // company from `companies` and mark those on `watchlist`.
    CentreController(alerts::FeedPoller& feeds, company::CompanyCatalog& companies,
                     const watchlist::Watchlist& watchlist, TickoraWindow& window,
                     PageOpener& pages, QObject* parent = nullptr);

    // The IR centre, or the news centre when only news is unread.
    void openFromBell();
    void openIrCentre();
    void openNewsCentre();

signals:
    // A centre dialog has been built and is about to run.
    void centreOpened(QDialog* dialog);

private:
    void openLinks(CentreDialog& dialog);

    alerts::FeedPoller& m_feeds;
    company::CompanyCatalog& m_companies;
    const watchlist::Watchlist& m_watchlist;
    TickoraWindow& m_window;
    PageOpener& m_pages;
};

} // namespace tickora::shell
