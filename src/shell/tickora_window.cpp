#include "shell/tickora_window.h"

#include "alerts/feed_rules.h"
#include "core/app_constants.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/quote_panel.h"
#include "shell/style.h"
#include "shell/watchlist_panel.h"
#include "shell/window_placement.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tickora::shell {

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
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("shell"));
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new HeaderBar(frame);
    layout->addWidget(m_header);
    m_panel = new QuotePanel(frame);
    layout->addWidget(m_panel);
    m_watchlistPanel = new WatchlistPanel(m_panel);
    m_panel->addBelowVote(m_watchlistPanel);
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

void TickoraWindow::showUnreadCounts(const alerts::BadgeTexts& texts)
{
    m_header->setBell(texts.bellText, texts.bellTooltip, texts.bellAccessibleName);
    m_edgeTab->setUnreadCount(texts.edgeTabCount);
    m_panel->setNewsButtonText(texts.newsButtonText);
}

bool TickoraWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible() && !m_fitPending) {
        m_fitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_fitPending = false;
            fitToScreen();
        });
    }
    return handled;
}

void TickoraWindow::fitToScreen()
{
    // Size hints follow a change only once every layout has taken it in,
    // and a hidden window's layouts are not told of it: each caches its
    // children's hints until they say they changed.
    const auto settle = [this] {
        if (!isVisible()) {
            for (QWidget* child : findChildren<QWidget*>())
                child->updateGeometry();
        }
        layout()->activate();
    };
    settle();
    if (QScreen* screen = m_placement->targetScreen()) {
        // Wrapped labels make the height depend on the width, as adjustSize
        // takes it.
        const int natural = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                          : sizeHint().height();
        const int rows = m_watchlistPanel->isHidden() ? 0 : m_watchlistPanel->rowsHeight();
        const int others = natural - rows;
        m_watchlistPanel->setRowsHeightLimit(screen->availableGeometry().height() - others);
        settle();
    }
    const int natural = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                      : sizeHint().height();
    if (natural != height())
        adjustSize();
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
