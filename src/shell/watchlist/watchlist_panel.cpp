/*
 * Shows the watchlist as list items that carry all they show in the roles of RowDelegate, which
 * paints from them. A setter finds the item by its code, writes the roles and calls refreshItem(),
 * which derives the spoken text and the tooltip; a code without a row is ignored. What the user
 * does leaves as signals carrying the code, and the panel itself changes no stored data. The
 * list's height is fixed to whole rows, so whatever alters the number of rows, their holding lines
 * or the limit has to end in fitHeight().
 */
#include "shell/watchlist/watchlist_panel.h"

#include "core/number_format.h"
#include "shell/common/widgets.h"
#include "shell/watchlist/row_delegate.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tickora::shell {

namespace {

// The list itself: reports a drop that changed the order, offers the row's
// menu, and removes the selected row on Delete.
class RowList : public QListWidget {
public:
    explicit RowList(WatchlistPanel& panel) : QListWidget(&panel), m_panel(panel) {}

protected:
    void dropEvent(QDropEvent* event) override
    {
        QListWidget::dropEvent(event);
        // The base class has moved the row by now, so codes() reads the order after the drop.
        emit m_panel.reordered(m_panel.codes());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // With no current row the key goes on to the base class, like all the others, which the
        // list needs for moving the selection and activating a row.
        if (event->key() == Qt::Key_Delete && currentItem()) {
            // The signal carries a copy of the code, not the item: handling the request rebuilds
            // the rows and may delete the item before emit returns.
            emit m_panel.removeRequested(currentItem()->data(RowDelegate::CodeRole).toString());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QListWidgetItem* item = itemAt(event->pos());
        // A click on the empty space under the rows opens no menu, as its entries all need a
        // company.
        if (!item)
            return;
        const QString code = item->data(RowDelegate::CodeRole).toString();
        setCurrentItem(item); // the row the menu is about shows as chosen
        QMenu menu(this);     // a child: it takes the window's look
        // Queued: the request runs once the menu has closed, and may open
        // a dialog of its own.
        const auto add = [&](const QString& text, void (WatchlistPanel::*request)(const QString&)) {
            QAction* action = menu.addAction(text);
            // The panel, the code and the signal are captured by value, because the menu, its
            // action and the locals of this function may be gone when the queued call runs. With
            // the panel as the context object, the call is dropped if the panel is destroyed
            // first.
            connect(
                action, &QAction::triggered, &m_panel,
                [panel = &m_panel, code, request] { emit(panel->*request)(code); },
                Qt::QueuedConnection);
        };
        if (m_panel.isRefreshOffered())
            add(QStringLiteral("今すぐ更新"), &WatchlistPanel::refreshRequested);
        add(QStringLiteral("価格アラートを設定…"), &WatchlistPanel::alertRequested);
        add(QStringLiteral("保有数・取得単価を設定…"), &WatchlistPanel::holdingRequested);
        menu.addSeparator();
        add(QStringLiteral("ウォッチリストから外す"), &WatchlistPanel::removeRequested);
        menu.exec(event->globalPos());
    }

private:
    WatchlistPanel& m_panel;
};

} // namespace

WatchlistPanel::WatchlistPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("watchlist"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        makeLabel(QStringLiteral("ウォッチリスト"), QStringLiteral("watchlistTitle"), this), 1);
    auto* more = makeButton(QStringLiteral("⋯"), QStringLiteral("watchlistMenuButton"), this);
    setAccessible(more, QStringLiteral("ウォッチリストのメニュー"),
                  QStringLiteral("ウォッチリストをCSVファイルに書き出す、CSVから読み込む"));
    more->setFixedSize(28, 20);
    connect(more, &QPushButton::clicked, this, [this, more] {
        // Built anew for each click and queued like the row's menu, so a file dialog opened by the
        // request does not run inside the menu's own event loop.
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("CSVに書き出す…")), &QAction::triggered, this,
                &WatchlistPanel::exportRequested, Qt::QueuedConnection);
        connect(menu.addAction(QStringLiteral("CSVから読み込む…")), &QAction::triggered, this,
                &WatchlistPanel::importRequested, Qt::QueuedConnection);
        // Placed at the button's lower left corner, so the menu drops down from it.
        menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    });
    titleRow->addWidget(more);
    layout->addLayout(titleRow);
    m_summary = new FieldsLabel(this);
    m_summary->setObjectName(QStringLiteral("portfolioSummary"));
    // Stays hidden until setSummary() brings fields.
    m_summary->hide();
    layout->addWidget(m_summary);
    m_list = new RowList(*this);
    m_list->setObjectName(QStringLiteral("watchlistRows"));
    setAccessible(m_list, QStringLiteral("ウォッチリスト"),
                  QStringLiteral("行を選ぶとその企業を表示します。Deleteで外します"));
    m_delegate = new RowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // By whole rows: the top row is never cut.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setFrameShape(QFrame::NoFrame);
    // Held rows are taller.
    m_list->setUniformItemSizes(false);
    // The click serves the mouse, the activation the Enter key. A double click can raise both, so
    // companyChosen may come more than once for one row and its receivers have to bear that.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        emit companyChosen(item->data(RowDelegate::CodeRole).toString());
    });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        emit companyChosen(item->data(RowDelegate::CodeRole).toString());
    });
    layout->addWidget(m_list);
    // An empty list has no panel; setCompanies() shows it once there is a row.
    hide();
}

void WatchlistPanel::setCompanies(const QList<QPair<QString, QString>>& codesAndNames)
{
    // Keep the figures of the rows that stay.
    QHash<QString, QListWidgetItem*> kept;
    // takeItem() hands the item over to the caller, so from here each one must either be added
    // again or be deleted at the end.
    while (m_list->count() > 0) {
        QListWidgetItem* item = m_list->takeItem(0);
        kept.insert(item->data(RowDelegate::CodeRole).toString(), item);
    }
    for (const auto& [code, name] : codesAndNames) {
        // take() also removes the item from the map, so what remains after the loop are the rows
        // that left the list. With 1001, 1002 and 1003 on show and 1003, 1001 and 1004 given, the
        // first two are reused with their figures, 1004 is made new and 1002 is deleted.
        QListWidgetItem* item = kept.take(code);
        if (!item) {
            item = new QListWidgetItem;
            item->setData(RowDelegate::CodeRole, code);
            // Stand in until the first quote. The roles not set here read as their empty values:
            // not stale, no alert, not held.
            item->setData(RowDelegate::PriceTextRole, market::kPricePendingText);
            item->setData(RowDelegate::ChangeTextRole, market::kChangePendingText);
            item->setData(RowDelegate::PctTextRole, core::kNoValue);
            item->setData(RowDelegate::DirectionRole, int(market::Direction::Flat));
            // Without Qt::ItemIsDropEnabled a dragged row can land only between rows, never on
            // another one, where it would overwrite that row's data.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        // Set for the kept rows too, so a name that has changed in the master gets through.
        item->setData(RowDelegate::NameRole, name); // empty for a code the master does not list
        m_list->addItem(item);
        refreshItem(item);
    }
    qDeleteAll(kept);
    setVisible(m_list->count() > 0);
    fitHeight();
}

void WatchlistPanel::showQuote(const QString& code, const market::QuoteReading& reading)
{
    QListWidgetItem* item = itemOf(code);
    if (!item)
        return;
    const market::QuoteDisplay shown = market::quoteDisplay(reading);
    item->setData(RowDelegate::PriceTextRole, shown.price);
    item->setData(RowDelegate::ChangeTextRole, shown.change);
    item->setData(RowDelegate::PctTextRole, core::formatPct(reading.changePct));
    item->setData(RowDelegate::DirectionRole, int(shown.direction));
    // A good quote ends the mark that showFailure() set.
    item->setData(RowDelegate::StaleRole, false);
    refreshItem(item);
}

void WatchlistPanel::showQuote(const QString& code, const market::QuoteReading& reading,
                               const QString& holdingLine, market::Direction holdingDirection)
{
    QListWidgetItem* item = itemOf(code);
    if (!item)
        return;
    // The holding is written without a refresh of its own, and showQuote() then refreshes the item
    // once. The spoken text and the tooltip so never pair new figures with an old holding line.
    const bool heightChanges = putHolding(item, holdingLine, holdingDirection);
    showQuote(code, reading);
    if (heightChanges) {
        // A row's height depends on whether it is held, so the rows below it have to move before
        // the list's own height is fitted.
        m_list->doItemsLayout();
        fitHeight();
    }
}

void WatchlistPanel::showFailure(const QString& code)
{
    if (QListWidgetItem* item = itemOf(code)) {
        // The figures stay as they are; only the flag changes, and refreshItem() puts the failure
        // into words.
        item->setData(RowDelegate::StaleRole, true);
        refreshItem(item);
    }
}

void WatchlistPanel::setAlertLevels(const QString& code, const QString& levels)
{
    if (QListWidgetItem* item = itemOf(code)) {
        item->setData(RowDelegate::AlertRole, levels);
        refreshItem(item);
    }
}

void WatchlistPanel::setHolding(const QString& code, const QString& line,
                                market::Direction direction)
{
    QListWidgetItem* item = itemOf(code);
    // showHoldings() in the controller calls this for every row on each change, so rows that stay
    // the same are left without a refresh or a new layout.
    if (!item || (item->data(RowDelegate::HoldingRole).toString() == line &&
                  item->data(RowDelegate::HoldingDirectionRole).toInt() == int(direction)))
        return;
    const bool heightChanges = putHolding(item, line, direction);
    refreshItem(item);
    if (heightChanges) {
        m_list->doItemsLayout();
        fitHeight();
    }
}

bool WatchlistPanel::putHolding(QListWidgetItem* item, const QString& line,
                                market::Direction direction)
{
    // Compared before the role is overwritten. Only a change between held and not held alters the
    // height: from empty to a line or back gives true, from one line to another gives false.
    const bool heightChanges =
        item->data(RowDelegate::HoldingRole).toString().isEmpty() != line.isEmpty();
    item->setData(RowDelegate::HoldingRole, line);
    item->setData(RowDelegate::HoldingDirectionRole, int(direction));
    return heightChanges;
}

void WatchlistPanel::setSummary(const QStringList& fields, const QStringList& notes,
                                market::Direction direction)
{
    m_summary->setFields(fields, notes);
    m_summary->setProperty("direction", int(direction));
    // No fields means no summary, and the layout gives a hidden label no room.
    m_summary->setVisible(!fields.isEmpty());
}

void WatchlistPanel::setRowsHeightLimit(int pixels)
{
    // Kept, since later changes of the rows are fitted to the same limit; until the first call
    // there is none.
    m_heightLimit = pixels;
    fitHeight();
}

int WatchlistPanel::rowsHeight() const
{
    // fitHeight() fixes the height, which sets the minimum at once, so this is right even before
    // the layout has resized the list.
    return m_list->minimumHeight();
}

QStringList WatchlistPanel::codes() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(RowDelegate::CodeRole).toString();
    return out;
}

QString WatchlistPanel::spokenText(const QString& code) const
{
    const QListWidgetItem* item = itemOf(code);
    return item ? item->data(Qt::AccessibleTextRole).toString() : QString();
}

QString WatchlistPanel::toolTip(const QString& code) const
{
    const QListWidgetItem* item = itemOf(code);
    return item ? item->toolTip() : QString();
}

// Gives the first row with this code, or null. Callers take null as nothing to do, since a quote
// may arrive for a company that has just left the list.
QListWidgetItem* WatchlistPanel::itemOf(const QString& code) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(RowDelegate::CodeRole).toString() == code)
            return m_list->item(i);
    }
    return nullptr;
}

// Derives the texts from the roles, so it has to run after any of them changes. Code 1234 named
// ABC, at "2,500" and "+1.20%" with a failed refresh, is spoken as "1234 ABC 2,500 +1.20%（更新に失敗）";
// alert and holding follow in that order.
void WatchlistPanel::refreshItem(QListWidgetItem* item)
{
    const QString code = item->data(RowDelegate::CodeRole).toString();
    const QString name = item->data(RowDelegate::NameRole).toString();
    const bool stale = item->data(RowDelegate::StaleRole).toBool();
    const QString levels = item->data(RowDelegate::AlertRole).toString();
    QString spoken = code;
    if (!name.isEmpty())
        spoken += u' ' + name;
    spoken += u' ' + item->data(RowDelegate::PriceTextRole).toString() + u' ' +
              item->data(RowDelegate::PctTextRole).toString();
    if (stale)
        spoken += QStringLiteral("（更新に失敗）");
    if (!levels.isEmpty())
        spoken += QStringLiteral("（価格アラートあり）");
    const QString holding = item->data(RowDelegate::HoldingRole).toString();
    if (!holding.isEmpty())
        spoken += QStringLiteral("（保有 ") + holding + u'）';
    // The text is plain: it is what the row stands for, also in a drag.
    item->setText(spoken);
    // Set apart from the item's text, as spokenText() reads this role.
    item->setData(Qt::AccessibleTextRole, spoken);

    // A named row starts with the name and its code in brackets, a row without a name with the
    // code alone; the line below has the price and the change in yen terms as text, which the row
    // itself does not paint.
    QStringList tip{name.isEmpty() ? code
                                   : name + QStringLiteral("（") + code + QStringLiteral("）"),
                    QStringLiteral("現在値 ") + item->data(RowDelegate::PriceTextRole).toString() +
                        QStringLiteral("　") + item->data(RowDelegate::ChangeTextRole).toString()};
    if (stale)
        tip << QStringLiteral("更新に失敗しました（前回の値を表示しています）");
    if (!holding.isEmpty())
        tip << QStringLiteral("保有: ") + holding;
    if (!levels.isEmpty())
        tip << QStringLiteral("価格アラート: ") + levels;
    item->setToolTip(tip.join(u'\n'));
    describeDay(item);
}

void WatchlistPanel::setDaySeries(RowDelegate::DaySeriesLookup lookup, DayDescriber describer)
{
    m_delegate->setDaySeries(std::move(lookup));
    m_dayDescriber = std::move(describer);
    // The empty code stands for all rows: both the lookup and the describer are new, so every
    // description and sparkline may differ.
    daySeriesChanged(QString());
}

void WatchlistPanel::daySeriesChanged(const QString& code)
{
    if (code.isEmpty()) {
        for (int i = 0; i < m_list->count(); ++i)
            describeDay(m_list->item(i));
        m_list->viewport()->update();
        return;
    }
    if (QListWidgetItem* item = itemOf(code)) {
        describeDay(item);
        // The series is looked up while painting and is not part of the item, so the view cannot
        // notice the change by itself; without this the old sparkline would stay on show.
        m_list->viewport()->update(m_list->visualItemRect(item));
    }
}

void WatchlistPanel::describeDay(QListWidgetItem* item)
{
    const QString code = item->data(RowDelegate::CodeRole).toString();
    // Without a describer the description is emptied, not left as it was.
    item->setData(Qt::AccessibleDescriptionRole, m_dayDescriber ? m_dayDescriber(code) : QString());
}

// Adds rows from the top until the next one would pass the limit. With no frame, rows of 39, 39
// and 55 pixels and a limit of 120, it stops at 78, as 78 + 55 = 133 is too much; a shorter row
// further down is not tried. A limit of 20 still gives 39, because the first row is not tested.
int WatchlistPanel::rowsHeightFor(int limit) const
{
    // The limit is what the screen has left for the rows: normally room for
    // three or more; fewer only on a screen too small to hold them.
    // Whole rows only, from the top, so the last one shown is never cut;
    // always at least the first.
    m_list->ensurePolished();
    // Read after the list is polished, since a style sheet may change both the frame and the font
    // the rows are measured with.
    const int frame = 2 * m_list->frameWidth();
    const QFont font = m_list->font();
    int height = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        const int row = RowDelegate::rowHeight(
            font, !m_list->item(i)->data(RowDelegate::HoldingRole).toString().isEmpty());
        if (i > 0 && height + row + frame > limit)
            break;
        height += row;
    }
    return height + frame;
}

// Unlike rowsHeightFor() this knows no limit: it measures the first `rows` rows, or all of them
// when the list has fewer, and gives the bare frame for 0.
int WatchlistPanel::heightOfRows(int rows) const
{
    m_list->ensurePolished();
    const QFont font = m_list->font();
    int height = 2 * m_list->frameWidth();
    for (int i = 0; i < std::min(rows, m_list->count()); ++i)
        height += RowDelegate::rowHeight(
            font, !m_list->item(i)->data(RowDelegate::HoldingRole).toString().isEmpty());
    return height;
}

void WatchlistPanel::fitHeight()
{
    // With no limit set, the largest height a widget can have stands in, so all rows fit.
    m_list->setFixedHeight(rowsHeightFor(m_heightLimit.value_or(QWIDGETSIZE_MAX)));
}

} // namespace tickora::shell
