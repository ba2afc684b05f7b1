#include "shell/watchlist/watchlist_panel.h"

#include "core/number_format.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace tickora::shell {

namespace {

enum Role {
    CodeRole = Qt::UserRole,
    NameRole,
    PriceTextRole,
    ChangeTextRole,
    PctTextRole,
    DirectionRole,
    StaleRole,
    AlertRole,            // the levels as text; empty: no alert
    HoldingRole,          // the second line; empty: not held
    HoldingDirectionRole, // how that line is coloured
};

constexpr int kPadding = 5;   // at both ends of a row
constexpr int kMarkWidth = 8; // the alert's dot and a pixel
constexpr int kGap = 6;
constexpr int kCodeGap = 5; // between the code and the name
// Room kept under the figures' type in a row's first line.
constexpr int kLineRoom = 6;
// The holding's line starts this far into the first line's lower room.
constexpr int kHoldingRise = 4;

QFont figureFont(const QFont& listFont)
{
    QFont font = listFont;
    font.setPixelSize(13);
    return font;
}

QFont smallFont(const QFont& listFont)
{
    QFont font = listFont;
    font.setPixelSize(11);
    return font;
}

QFont boldFigureFont(const QFont& listFont)
{
    QFont font = figureFont(listFont);
    font.setBold(true);
    return font;
}

int firstLineHeight(const QFont& listFont)
{
    return std::max(WatchlistPanel::kRowHeight,
                    QFontMetrics(figureFont(listFont)).height() + kLineRoom);
}

int holdingLineHeight(const QFont& listFont)
{
    return std::max(WatchlistPanel::kHeldRowHeight - WatchlistPanel::kRowHeight,
                    QFontMetrics(smallFont(listFont)).height());
}

// Paints a row once, as its columns: the alert mark, the code, the name
// (elided), the price and the change percent at the right. The code and
// the percent columns are as wide as their widest text in the list, the
// price as its own text: the name gets all the rest. The item's display
// text is what the row stands for (a drag, the accessibility bus), never
// painted: the style would draw it under the columns. A row cut by the
// edge of what shows is not painted at all (the list scrolls by whole
// rows), so no half glyph ever shows.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QListWidget* view) : QStyledItemDelegate(view), m_view(view)
    {
        QAbstractItemModel* model = view->model();
        const auto remeasure = [this] { m_measured = false; };
        connect(model, &QAbstractItemModel::dataChanged, this, remeasure);
        connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
        connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure);
        connect(model, &QAbstractItemModel::modelReset, this, remeasure);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(
            option.rect.width(),
            WatchlistPanel::rowHeight(option.font, !index.data(HoldingRole).toString().isEmpty()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (isCut(painter, option.rect))
            return;
        // The background (selection, hover) as the style draws it.
        QStyledItemDelegate::paint(painter, option, index);

        const Columns& widths = columns(option.font);
        const bool stale = index.data(StaleRole).toBool();
        const Palette& colours = palette();
        const QColor ink = stale ? colours.stale : colours.ink;
        const QString holding = index.data(HoldingRole).toString();
        const QFont font = figureFont(option.font);
        const QFont bold = boldFigureFont(option.font);
        const QFont small = smallFont(option.font);
        const QString priceText = index.data(PriceTextRole).toString();
        QRect r = option.rect.adjusted(kPadding, 0, -kPadding, 0);
        r.setHeight(firstLineHeight(option.font));
        const QRect pct(r.right() - widths.pct + 1, r.top(), widths.pct, r.height());
        const int priceWidth = QFontMetrics(bold).horizontalAdvance(priceText);
        const QRect price(pct.left() - kGap - priceWidth, r.top(), priceWidth, r.height());
        const QRect mark(r.left(), r.top(), kMarkWidth, r.height());
        const QRect code(mark.right() + 1, r.top(), widths.code, r.height());
        const QRect name(code.right() + 1 + kCodeGap, r.top(),
                         price.left() - kGap - code.right() - 1 - kCodeGap, r.height());

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!index.data(AlertRole).toString().isEmpty()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colours.alert);
            painter->drawEllipse(QRectF(mark.left(), mark.center().y() - 2.5, 6, 6));
        }
        painter->setFont(small);
        painter->setPen(colours.muted);
        painter->drawText(code, Qt::AlignVCenter | Qt::AlignLeft, index.data(CodeRole).toString());
        painter->setFont(font);
        painter->setPen(ink);
        const QString shortName = QFontMetrics(font).elidedText(index.data(NameRole).toString(),
                                                                Qt::ElideRight, name.width());
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft, shortName);
        painter->setFont(bold);
        painter->drawText(price, Qt::AlignVCenter | Qt::AlignRight, priceText);
        painter->setPen(
            stale ? colours.stale
                  : directionColour(market::Direction(index.data(DirectionRole).toInt())));
        painter->drawText(pct, Qt::AlignVCenter | Qt::AlignRight,
                          index.data(PctTextRole).toString());
        if (!holding.isEmpty()) {
            const QRect line(name.left(), r.bottom() + 1 - kHoldingRise,
                             r.right() - name.left() + 1, holdingLineHeight(option.font));
            painter->setFont(small);
            painter->setPen(stale ? colours.stale
                                  : directionColour(market::Direction(
                                        index.data(HoldingDirectionRole).toInt())));
            painter->drawText(
                line, Qt::AlignTop | Qt::AlignLeft,
                QFontMetrics(small).elidedText(holding, Qt::ElideRight, line.width()));
        }
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }

private:
    // Whether the part of the list on show cuts the row: the list's own
    // edge, or the edge of the window's body when that scrolls. (Not so
    // for the picture of a dragged row, painted elsewhere.)
    bool isCut(const QPainter* painter, const QRect& row) const
    {
        if (painter->device() != m_view->viewport())
            return false;
        const auto cuts = [&row](const QRect& edge) {
            return row.intersects(edge) && !edge.contains(row);
        };
        return cuts(m_view->viewport()->rect()) ||
               cuts(m_view->viewport()->visibleRegion().boundingRect());
    }

    struct Columns {
        int code = 0;
        int pct = 0;
        bool operator==(const Columns& other) const
        {
            return code == other.code && pct == other.pct;
        }
    };

    // The widest code and percent of the list, at least those of "0000"
    // and "+0.00%" so the columns do not jump while the first figures come.
    const Columns& columns(const QFont& listFont) const
    {
        if (m_measured && listFont == m_measuredFont)
            return m_columns;
        const QFontMetrics codeMetrics(smallFont(listFont));
        const QFontMetrics pctMetrics(boldFigureFont(listFont));
        Columns measured{codeMetrics.horizontalAdvance(QStringLiteral("0000")),
                         pctMetrics.horizontalAdvance(QStringLiteral("+0.00%"))};
        for (int i = 0; i < m_view->count(); ++i) {
            const QListWidgetItem* item = m_view->item(i);
            measured.code = std::max(
                measured.code, codeMetrics.horizontalAdvance(item->data(CodeRole).toString()));
            measured.pct = std::max(
                measured.pct, pctMetrics.horizontalAdvance(item->data(PctTextRole).toString()));
        }
        m_measured = true;
        m_measuredFont = listFont;
        if (!(measured == m_columns)) {
            m_columns = measured;
            // Rows painted before the change were laid out in the old widths.
            m_view->viewport()->update();
        }
        return m_columns;
    }

    QListWidget* m_view;
    mutable Columns m_columns;
    mutable QFont m_measuredFont;
    mutable bool m_measured = false;
};

// The list itself: reports a drop that changed the order, offers the row's
// menu, and removes the selected row on Delete.
class RowList : public QListWidget {
public:
    explicit RowList(WatchlistPanel& panel) : QListWidget(&panel), m_panel(panel) {}

protected:
    void dropEvent(QDropEvent* event) override
    {
        QListWidget::dropEvent(event);
        emit m_panel.reordered(m_panel.codes());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Delete && currentItem()) {
            emit m_panel.removeRequested(currentItem()->data(CodeRole).toString());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QListWidgetItem* item = itemAt(event->pos());
        if (!item)
            return;
        const QString code = item->data(CodeRole).toString();
        setCurrentItem(item); // the row the menu is about shows as chosen
        QMenu menu(this);     // a child: it takes the window's look
        // Queued: the request runs once the menu has closed, and may open
        // a dialog of its own.
        const auto add = [&](const QString& text, void (WatchlistPanel::*request)(const QString&)) {
            QAction* action = menu.addAction(text);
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
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("CSVに書き出す…")), &QAction::triggered, this,
                &WatchlistPanel::exportRequested, Qt::QueuedConnection);
        connect(menu.addAction(QStringLiteral("CSVから読み込む…")), &QAction::triggered, this,
                &WatchlistPanel::importRequested, Qt::QueuedConnection);
        menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    });
    titleRow->addWidget(more);
    layout->addLayout(titleRow);
    m_summary = new FieldsLabel(this);
    m_summary->setObjectName(QStringLiteral("portfolioSummary"));
    m_summary->hide();
    layout->addWidget(m_summary);
    m_list = new RowList(*this);
    m_list->setObjectName(QStringLiteral("watchlistRows"));
    setAccessible(m_list, QStringLiteral("ウォッチリスト"),
                  QStringLiteral("行を選ぶとその企業を表示します。Deleteで外します"));
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // By whole rows: the top row is never cut.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setFrameShape(QFrame::NoFrame);
    // Held rows are taller.
    m_list->setUniformItemSizes(false);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit companyChosen(item->data(CodeRole).toString()); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit companyChosen(item->data(CodeRole).toString()); });
    layout->addWidget(m_list);
    hide();
}

void WatchlistPanel::setCompanies(const QList<QPair<QString, QString>>& codesAndNames)
{
    // Keep the figures of the rows that stay.
    QHash<QString, QListWidgetItem*> kept;
    while (m_list->count() > 0) {
        QListWidgetItem* item = m_list->takeItem(0);
        kept.insert(item->data(CodeRole).toString(), item);
    }
    for (const auto& [code, name] : codesAndNames) {
        QListWidgetItem* item = kept.take(code);
        if (!item) {
            item = new QListWidgetItem;
            item->setData(CodeRole, code);
            item->setData(PriceTextRole, market::kPricePendingText);
            item->setData(ChangeTextRole, market::kChangePendingText);
            item->setData(PctTextRole, core::kNoValue);
            item->setData(DirectionRole, int(market::Direction::Flat));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        item->setData(NameRole, name); // empty for a code the master does not list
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
    item->setData(PriceTextRole, shown.price);
    item->setData(ChangeTextRole, shown.change);
    item->setData(PctTextRole, core::formatPct(reading.changePct));
    item->setData(DirectionRole, int(shown.direction));
    item->setData(StaleRole, false);
    refreshItem(item);
}

void WatchlistPanel::showQuote(const QString& code, const market::QuoteReading& reading,
                               const QString& holdingLine, market::Direction holdingDirection)
{
    QListWidgetItem* item = itemOf(code);
    if (!item)
        return;
    const bool heightChanges = putHolding(item, holdingLine, holdingDirection);
    showQuote(code, reading);
    if (heightChanges) {
        m_list->doItemsLayout();
        fitHeight();
    }
}

void WatchlistPanel::showFailure(const QString& code)
{
    if (QListWidgetItem* item = itemOf(code)) {
        item->setData(StaleRole, true);
        refreshItem(item);
    }
}

void WatchlistPanel::setAlertLevels(const QString& code, const QString& levels)
{
    if (QListWidgetItem* item = itemOf(code)) {
        item->setData(AlertRole, levels);
        refreshItem(item);
    }
}

void WatchlistPanel::setHolding(const QString& code, const QString& line,
                                market::Direction direction)
{
    QListWidgetItem* item = itemOf(code);
    if (!item || (item->data(HoldingRole).toString() == line &&
                  item->data(HoldingDirectionRole).toInt() == int(direction)))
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
    const bool heightChanges = item->data(HoldingRole).toString().isEmpty() != line.isEmpty();
    item->setData(HoldingRole, line);
    item->setData(HoldingDirectionRole, int(direction));
    return heightChanges;
}

void WatchlistPanel::setSummary(const QStringList& fields, const QStringList& notes,
                                market::Direction direction)
{
    m_summary->setFields(fields, notes);
    m_summary->setProperty("direction", int(direction));
    m_summary->setVisible(!fields.isEmpty());
}

void WatchlistPanel::setRowsHeightLimit(int pixels)
{
    m_heightLimit = pixels;
    fitHeight();
}

int WatchlistPanel::rowsHeight() const
{
    return m_list->minimumHeight();
}

QStringList WatchlistPanel::codes() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(CodeRole).toString();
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

QListWidgetItem* WatchlistPanel::itemOf(const QString& code) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(CodeRole).toString() == code)
            return m_list->item(i);
    }
    return nullptr;
}

void WatchlistPanel::refreshItem(QListWidgetItem* item)
{
    const QString code = item->data(CodeRole).toString();
    const QString name = item->data(NameRole).toString();
    const bool stale = item->data(StaleRole).toBool();
    const QString levels = item->data(AlertRole).toString();
    QString spoken = code;
    if (!name.isEmpty())
        spoken += u' ' + name;
    spoken +=
        u' ' + item->data(PriceTextRole).toString() + u' ' + item->data(PctTextRole).toString();
    if (stale)
        spoken += QStringLiteral("（更新に失敗）");
    if (!levels.isEmpty())
        spoken += QStringLiteral("（価格アラートあり）");
    const QString holding = item->data(HoldingRole).toString();
    if (!holding.isEmpty())
        spoken += QStringLiteral("（保有 ") + holding + u'）';
    // The text is plain: it is what the row stands for, also in a drag.
    item->setText(spoken);
    item->setData(Qt::AccessibleTextRole, spoken);

    QStringList tip{name.isEmpty() ? code
                                   : name + QStringLiteral("（") + code + QStringLiteral("）"),
                    QStringLiteral("現在値 ") + item->data(PriceTextRole).toString() +
                        QStringLiteral("　") + item->data(ChangeTextRole).toString()};
    if (stale)
        tip << QStringLiteral("更新に失敗しました（前回の値を表示しています）");
    if (!holding.isEmpty())
        tip << QStringLiteral("保有: ") + holding;
    if (!levels.isEmpty())
        tip << QStringLiteral("価格アラート: ") + levels;
    item->setToolTip(tip.join(u'\n'));
}

int WatchlistPanel::rowHeight(const QFont& font, bool held)
{
    // The holding's line rises into the first line's room as far as it
    // leaves room under itself.
    return firstLineHeight(font) + (held ? holdingLineHeight(font) : 0);
}

int WatchlistPanel::rowsHeightFor(int limit) const
{
    // The limit is what the screen has left for the rows: normally room for
    // three or more; fewer only on a screen too small to hold them.
    // Whole rows only, from the top, so the last one shown is never cut;
    // always at least the first.
    m_list->ensurePolished();
    const int frame = 2 * m_list->frameWidth();
    const QFont font = m_list->font();
    int height = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        const int row = rowHeight(font, !m_list->item(i)->data(HoldingRole).toString().isEmpty());
        if (i > 0 && height + row + frame > limit)
            break;
        height += row;
    }
    return height + frame;
}

void WatchlistPanel::fitHeight()
{
    m_list->setFixedHeight(rowsHeightFor(m_heightLimit.value_or(QWIDGETSIZE_MAX)));
}

} // namespace tickora::shell
