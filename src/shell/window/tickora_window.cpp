#include "shell/window/tickora_window.h"

#include "alerts/feed_rules.h"
#include "core/app_constants.h"
#include "shell/common/widgets.h"
#include "shell/quote/day_chart.h"
#include "shell/quote/quote_panel.h"
#include "shell/theme/style.h"
#include "shell/watchlist/watchlist_panel.h"
#include "shell/window/edge_tab.h"
#include "shell/window/header_bar.h"
#include "shell/window/window_placement.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tickora::shell {

namespace {

// The scroll area of the body, with room below what scrolls.
class BodyScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void setMarginBelow(int pixels)
    {
        if (viewportMargins().bottom() != pixels)
            setViewportMargins(0, 0, 0, pixels);
    }
};

// The rows the list keeps, when it has them, before the day chart gives
// way to it.
constexpr int kRowsBeforeTheChart = 3;

} // namespace

TickoraWindow::TickoraWindow(QSettings& settings) : QWidget(nullptr)
{
    m_edgeTab = std::make_unique<EdgeTab>();
    setWindowTitle(kWindowTitle);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(320);
    buildWidgets();

    m_placement = new WindowPlacement(*this, *m_edgeTab, settings, this);
    m_placement->restore();
    connect(m_header, &HeaderBar::dragDelta, m_placement, &WindowPlacement::moveBy);
    connect(m_header, &HeaderBar::dragFinished, m_placement, &WindowPlacement::finishMove);
    // Dragged onto another screen, the window fits that one.
    connect(m_header, &HeaderBar::dragFinished, this, &TickoraWindow::fitHeightLater);
    // Ctrl+F, Ctrl+L and "/" reach the search field from anywhere in the
    // window; a "/" typed into a text field stays there.
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::Key_L),
          QKeySequence(Qt::Key_Slash)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                &TickoraWindow::focusSearch);
    connect(m_header, &HeaderBar::stashClicked, this, &TickoraWindow::stashToEdge);
    connect(m_header, &HeaderBar::hideClicked, this, &TickoraWindow::hideToTray);
    connect(m_edgeTab.get(), &EdgeTab::restoreRequested, this, &TickoraWindow::restoreFromAnywhere);
}

TickoraWindow::~TickoraWindow() = default;

void TickoraWindow::buildWidgets()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_shell = new QFrame(this);
    m_shell->setObjectName(QStringLiteral("shell"));
    outer->addWidget(m_shell);
    auto* layout = new QVBoxLayout(m_shell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new HeaderBar(m_shell);
    layout->addWidget(m_header);
    // Everything below the header, in a scroll area that scrolls only when
    // the screen is too small for it (see fitToScreen).
    m_body = new BodyScroll(m_shell);
    m_body->setObjectName(QStringLiteral("bodyScroll"));
    setAccessible(m_body, QStringLiteral("ウィンドウの内容"),
                  QStringLiteral("検索、株価、みんなの評価、ウォッチリスト"));
    m_body->setFrameShape(QFrame::NoFrame);
    // The keyboard goes from control to control, which the area brings into
    // view; the area itself is no stop on the way.
    m_body->setFocusPolicy(Qt::NoFocus);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->viewport()->setObjectName(QStringLiteral("bodyViewport"));
    m_body->verticalScrollBar()->setObjectName(QStringLiteral("bodyScrollBar"));
    m_body->verticalScrollBar()->setAccessibleName(QStringLiteral("ウィンドウの内容のスクロール"));
    m_panel = new QuotePanel;
    m_body->setWidget(m_panel);
    m_bodyMargins = m_panel->layout()->contentsMargins();
    m_panel->installEventFilter(this);
    layout->addWidget(m_body, 1);
    m_watchlistPanel = new WatchlistPanel(m_panel);
    m_panel->addBelowVote(m_watchlistPanel);
    m_dayChart = new DayChart(m_panel);
    m_panel->addDayChart(m_dayChart, m_dayChart->toggle());
    // Opened by the user's own hand, the chart stays open where the screen
    // is short, and the list gives way instead (see fitToScreen).
    connect(m_dayChart, &DayChart::openToggled, this, &TickoraWindow::fitLater);
    // Rows the body's edge cuts are left out; as the body scrolls, others
    // are.
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged,
            m_watchlistPanel->list()->viewport(), qOverload<>(&QWidget::update));
    // What the status line says is brought into view where the body
    // scrolls: the user may be at its end, at the card button or a row.
    connect(m_panel, &QuotePanel::statusShown, this,
            [this] { m_body->ensureWidgetVisible(m_panel->status(), 0, 0); });
    // The keyboard starts in the search field, where typing is expected.
    m_panel->searchInput()->setFocus();
    wearSheet(this, "main");
}

void TickoraWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_firstFramePainted)
        return;
    m_firstFramePainted = true;
    // Reading the master takes longer than building the whole window, and
    // reaching the system bus and loading a network backend take a while
    // too; the first frame waits for neither. (A zero timer started before
    // the frame would run before it.)
    QTimer::singleShot(0, this, &TickoraWindow::firstFrameShown);
}

void TickoraWindow::showUnreadCounts(int ir, int news)
{
    const alerts::BadgeTexts texts = alerts::badgeTexts(ir, news);
    m_header->setBell(texts.bellText, texts.bellTooltip, texts.bellAccessibleName);
    m_edgeTab->setUnreadCount(texts.edgeTabCount);
    m_panel->setNewsButtonText(texts.newsButtonText);
}

bool TickoraWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitLater();
    return handled;
}

bool TickoraWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        fitLater();
    return QWidget::eventFilter(watched, event);
}

void TickoraWindow::fitLater()
{
    if (!isVisible() || m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        fitToScreen();
    });
}

int TickoraWindow::chromeHeight() const
{
    const QMargins outer = layout()->contentsMargins();
    const QMargins inner = m_shell->layout()->contentsMargins();
    return outer.top() + outer.bottom() + 2 * m_shell->frameWidth() + inner.top() + inner.bottom() +
           m_header->sizeHint().height();
}

int TickoraWindow::contentWidth() const
{
    const QMargins outer = layout()->contentsMargins();
    const QMargins inner = m_shell->layout()->contentsMargins();
    return width() - outer.left() - outer.right() - 2 * m_shell->frameWidth() - inner.left() -
           inner.right() - m_bodyMargins.left() - m_bodyMargins.right();
}

int TickoraWindow::wholeBodyHeight() const
{
    // Asked with the margins the body has now (scrolling or not), at the
    // width that leaves its contents the same width either way.
    const QMargins now = m_panel->layout()->contentsMargins();
    const int forWidth = m_panel->heightForWidth(contentWidth() + now.left() + now.right());
    const int height = forWidth >= 0 ? forWidth : m_panel->sizeHint().height();
    return height - now.top() - now.bottom() + m_bodyMargins.top() + m_bodyMargins.bottom();
}

void TickoraWindow::setBodyScrolls(bool scrolls)
{
    m_bodyScrolls = scrolls;
    const int bar = m_body->verticalScrollBar()->sizeHint().width();
    const QMargins margins = scrolls ? QMargins(m_bodyMargins.left(), m_bodyMargins.top(),
                                                std::max(0, m_bodyMargins.right() - bar), 0)
                                     : m_bodyMargins;
    if (m_panel->layout()->contentsMargins() != margins)
        m_panel->layout()->setContentsMargins(margins);
    // The body's last margin stays below the scrolling part, so the rounded
    // corners of the window are never covered by what scrolls past them.
    static_cast<BodyScroll*>(m_body)->setMarginBelow(scrolls ? m_bodyMargins.bottom() : 0);
    const Qt::ScrollBarPolicy policy = scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (m_body->verticalScrollBarPolicy() != policy)
        m_body->setVerticalScrollBarPolicy(policy);
}

void TickoraWindow::settleLayouts()
{
    // Size hints follow a change only once every layout has taken it in,
    // and a hidden window's layouts are not told of it: each caches its
    // children's hints until they say they changed.
    const QList<QWidget*> children = findChildren<QWidget*>();
    if (!isVisible()) {
        for (QWidget* child : children)
            child->updateGeometry();
    }
    // Innermost first, so that each layout sees its children settled.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QLayout* inner = (*it)->layout())
            inner->activate();
    }
    layout()->activate();
}

void TickoraWindow::fitToScreen()
{
    // The day chart gives way first: when with it open the body would have
    // to scroll, or the list show fewer rows than it has up to three, it
    // folds for lack of room (the user's choice stays for a larger screen).
    m_dayChart->setFoldedForRoom(false);
    const int rowsShown = fitWithin();
    if (!m_dayChart->isOpen() || m_dayChart->isOpenByHand())
        return;
    const int rowsWanted =
        m_watchlistPanel->isHidden() ? 0 : m_watchlistPanel->heightOfRows(kRowsBeforeTheChart);
    if (!m_bodyScrolls && rowsShown >= rowsWanted)
        return;
    m_dayChart->setFoldedForRoom(true);
    fitWithin();
}

int TickoraWindow::fitWithin()
{
    ensurePolished();
    settleLayouts();
    QScreen* screen = m_placement->targetScreen();
    const int area = screen ? screen->availableGeometry().height() : QWIDGETSIZE_MAX / 2;
    const bool listed = !m_watchlistPanel->isHidden();
    const int rows = listed ? m_watchlistPanel->rowsHeight() : 0;
    // The window's height without the rows, laid out whole.
    const int others = chromeHeight() + wholeBodyHeight() - rows;
    const int rowsLimit = area - others;
    const int rowsThatFit = listed ? m_watchlistPanel->rowsHeightFor(rowsLimit) : 0;
    int height = others + rowsThatFit;
    if (height <= area) {
        setBodyScrolls(false);
        m_watchlistPanel->setRowsHeightLimit(rowsLimit);
    } else {
        // Not even the fewest rows leave room: the body scrolls in what the
        // screen has. The watchlist (its title, summary and rows) and the
        // buttons under it take at most the height that shows at once, so
        // at the body's end they show whole.
        setBodyScrolls(true);
        const int shown = area - chromeHeight() - m_bodyMargins.bottom();
        const int panel = listed ? m_watchlistPanel->heightForWidth(contentWidth()) : 0;
        const int below = (panel >= 0 ? panel : m_watchlistPanel->sizeHint().height()) - rows +
                          m_panel->layout()->spacing() + m_panel->actionsHeight();
        m_watchlistPanel->setRowsHeightLimit(shown - below);
        height = area;
    }
    settleLayouts();
    if (height != this->height())
        resize(width(), height);
    // The scroll area takes in the body's new height, which no resize may
    // have told it.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_body, &request);
    return m_bodyScrolls ? 0 : rowsThatFit;
}

void TickoraWindow::fitHeightLater()
{
    QTimer::singleShot(0, this, &TickoraWindow::fitToScreen);
}

void TickoraWindow::focusSearch()
{
    QLineEdit* field = m_panel->searchInput();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void TickoraWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_trayAvailable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    emit menuRequested(event->globalPos());
}

void TickoraWindow::hideToTray()
{
    // Without a tray nothing could bring a hidden window back, so it goes
    // to the edge tab instead.
    if (!m_trayAvailable) {
        stashToEdge();
        return;
    }
    m_placement->save();
    m_edgeTab->hide();
    hide();
    emit hiddenToTray();
}

void TickoraWindow::restoreFromAnywhere()
{
    m_edgeTab->hide();
    fitToScreen();
    show();
    raise();
    activateWindow();
}

void TickoraWindow::stashToEdge()
{
    m_placement->stash();
}

void TickoraWindow::prepareToQuit()
{
    m_quitting = true;
    m_placement->save();
    m_edgeTab->close();
}

void TickoraWindow::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        event->accept();
        return;
    }
    event->ignore();
    hideToTray();
}

} // namespace tickora::shell
