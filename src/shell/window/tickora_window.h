#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>

class QFrame;
class QScrollArea;
class QSettings;

namespace tickora::shell {

class DayChart;
class EdgeTab;
class HeaderBar;
class QuotePanel;
class WatchlistPanel;
class WindowPlacement;

// The one window of the program: the frame, the header with the quote
// panel and the watchlist under it, and its life cycle. It is dragged by
// its header, stays on screen where it was left, hides to the tray (or to
// the edge tab without one), stashes to the edge tab, and a close request
// only hides it until the program ends. What it shows is set from outside;
// what the user asks of it goes out through its panels' signals.
class TickoraWindow : public QWidget {
    Q_OBJECT
public:
    // `settings` keeps the window's place; not owned, must outlive it.
    explicit TickoraWindow(QSettings& settings);
    ~TickoraWindow() override;

    // Whether a tray can bring the window back once hidden.
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    bool hasTray() const { return m_trayAvailable; }

    void hideToTray();
    void restoreFromAnywhere();
    void stashToEdge();
    // The program is ending: the place is saved, the tab closes and the
    // next close request goes through.
    void prepareToQuit();

    // The unread counts on the bell, the edge tab and the news button, as
    // alerts::badgeTexts writes them.
    void showUnreadCounts(int ir, int news);
    // Takes the height of what it shows, never more than its screen holds:
    // the watchlist gets the whole rows that are left and scrolls beyond
    // them; when even one row leaves the window taller than the screen,
    // everything below the header scrolls as one body and the window takes
    // the screen's height. Nothing is ever squeezed below what it needs.
    // Now, and once the layout has taken in a change (the watchlist grows
    // and shrinks, the summary wraps); the placement keeps it on screen.
    void fitToScreen();
    void fitHeightLater();
    // Puts the keyboard in the search field with its text selected.
    void focusSearch();

    HeaderBar* header() const { return m_header; }
    QuotePanel* panel() const { return m_panel; }
    WatchlistPanel* watchlistPanel() const { return m_watchlistPanel; }
    DayChart* dayChart() const { return m_dayChart; }
    EdgeTab* edgeTab() const { return m_edgeTab.get(); }
    WindowPlacement* placement() const { return m_placement; }

signals:
    // Once, right after the window's first frame is on screen: work the
    // first frame does not need can start.
    void firstFrameShown();
    void hiddenToTray();
    // A right click on the window where there is no tray to carry its menu.
    void menuRequested(QPoint globalPos);

protected:
    // Whenever what it shows changes size, the window takes its new
    // height, so no spare room collects between its parts.
    bool event(QEvent* event) override;
    // The same for a change inside the body, whose layouts end at the
    // scroll area.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWidgets();
    // One fit in what the screen has, the day chart as it stands; returns
    // the height the rows got (0 where the body scrolls).
    int fitWithin();
    void fitLater();
    void settleLayouts();
    // The height of everything around the body: the header and the frame.
    int chromeHeight() const;
    // The width of what the body holds, scrolling or not.
    int contentWidth() const;
    // The body's height when it does not scroll, as it now holds.
    int wholeBodyHeight() const;
    // Lets the body scroll, its scroll bar in the body's right margin and
    // its bottom margin kept out of the scrolling part; or not.
    void setBodyScrolls(bool scrolls);

    // A separate top-level window; it lives exactly as long as this one.
    std::unique_ptr<EdgeTab> m_edgeTab;
    QFrame* m_shell = nullptr;
    HeaderBar* m_header = nullptr;
    QScrollArea* m_body = nullptr;
    QuotePanel* m_panel = nullptr;
    QMargins m_bodyMargins; // the panel's own
    WatchlistPanel* m_watchlistPanel = nullptr;
    DayChart* m_dayChart = nullptr;
    bool m_bodyScrolls = false;
    WindowPlacement* m_placement = nullptr;
    bool m_trayAvailable = false;
    bool m_firstFramePainted = false;
    bool m_fitPending = false;
    bool m_quitting = false;
};

} // namespace tickora::shell
