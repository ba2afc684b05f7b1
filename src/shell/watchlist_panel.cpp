/*
 * Keeps each company as one list item whose data roles hold its code, name, figures and state;
 * there is no second model beside them. The panel's methods find an item by its code, write the
 * roles, and then rebuild the spoken text from them, while the delegate paints from the same
 * roles. User actions leave as signals carrying a code or the whole order, and the panel deletes
 * no row by itself: rows come and go when its owner sets the companies again.
 */
#include "shell/watchlist_panel.h"

#include "core/number_format.h"
#include "shell/style.h"
#include "shell/widgets.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

// The values start at Qt::UserRole to stay clear of the roles Qt itself reads. StaleRole is not
// set on a new row and then reads as false.
enum Role {
    CodeRole = Qt::UserRole,
    NameRole,
    PriceTextRole,
    PctTextRole,
    DirectionRole,
    StaleRole,
};

// Used both for the size of a painted row and for the height of the list; the two must agree, or
// rows would be cut off, as the list shows no scroll bar.
constexpr int kRowHeight = 24;

// Paints a row as four columns: the name, elided, the code, the price and
// the change percent at the right.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        background.text.clear();
        QStyledItemDelegate::paint(painter, background, index);

        const bool stale = index.data(StaleRole).toBool();
        const Palette& colours = palette();
        const QColor ink = stale ? colours.stale : colours.ink;
        const QColor& muted = colours.muted;
        const QRect r = option.rect.adjusted(6, 0, -6, 0);
        const int pctWidth = 64;
        const int priceWidth = 70;
        const int codeWidth = 40;
        // The columns are laid out from the right, and the name takes what is left. QRect::right()
        // is the last pixel inside, hence the + 1. In a row 300 wide starting at 0, r runs from 6
        // to 293, the percent from 230 to 293, the price from 156 to 225, the code from 112 to 151
        // and the name from 6 to 107.
        QRect pct(r.right() - pctWidth + 1, r.top(), pctWidth, r.height());
        QRect price(pct.left() - priceWidth - 4, r.top(), priceWidth, r.height());
        QRect code(price.left() - codeWidth - 4, r.top(), codeWidth, r.height());
        QRect name(r.left(), r.top(), code.left() - 4 - r.left(), r.height());

        painter->save();
        QFont font = option.font;
        painter->setFont(font);
        painter->setPen(ink);
        // Measured with the option's own metrics, which fit because the name is drawn before the
        // font turns bold.
        const QString shortName = option.fontMetrics.elidedText(index.data(NameRole).toString(),
                                                                Qt::ElideRight, name.width());
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft, shortName);
        painter->setPen(muted);
        painter->drawText(code, Qt::AlignVCenter | Qt::AlignLeft, index.data(CodeRole).toString());
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(ink);
        painter->drawText(price, Qt::AlignVCenter | Qt::AlignRight,
                          index.data(PriceTextRole).toString());
        // A stale row loses its rise or fall colour, so old figures do not look current.
        painter->setPen(
            stale ? colours.stale
                  : directionColour(market::Direction(index.data(DirectionRole).toInt())));
        painter->drawText(pct, Qt::AlignVCenter | Qt::AlignRight,
                          index.data(PctTextRole).toString());
        painter->restore();
    }
};

// The list itself: reports a drop that changed the order, and offers the
// row's menu.
class RowList : public QListWidget {
public:
    explicit RowList(WatchlistPanel& panel) : QListWidget(&panel), m_panel(panel) {}

protected:
    void dropEvent(QDropEvent* event) override
    {
        // The base class moves the row, so codes() gives the new order only after this call.
        QListWidget::dropEvent(event);
        emit m_panel.reordered(m_panel.codes());
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QListWidgetItem* item = itemAt(event->pos());
        if (!item)
            return;
        // The code is copied into the actions instead of the item, because a queued action runs
        // later, when a rebuild may have deleted the item.
        const QString code = item->data(CodeRole).toString();
        QMenu menu;
        // Queued: the request runs once the menu has closed, and may open
        // a dialog of its own.
        if (m_panel.isRefreshOffered()) {
            QAction* refresh = menu.addAction(QStringLiteral("今すぐ更新"));
            connect(
                refresh, &QAction::triggered, &m_panel,
                [panel = &m_panel, code] { emit panel->refreshRequested(code); },
                Qt::QueuedConnection);
        }
        QAction* alert = menu.addAction(QStringLiteral("価格アラートを設定…"));
        connect(
            alert, &QAction::triggered, &m_panel,
            [panel = &m_panel, code] { emit panel->alertRequested(code); }, Qt::QueuedConnection);
        QAction* remove = menu.addAction(QStringLiteral("ウォッチリストから外す"));
        connect(
            remove, &QAction::triggered, &m_panel,
            [panel = &m_panel, code] { emit panel->removeRequested(code); }, Qt::QueuedConnection);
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
    layout->addWidget(
        makeLabel(QStringLiteral("ウォッチリスト"), QStringLiteral("watchlistTitle"), this));
    m_list = new RowList(*this);
    m_list->setObjectName(QStringLiteral("watchlistRows"));
    m_list->setAccessibleName(QStringLiteral("ウォッチリスト"));
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view may measure one row and use its height for the rest, which holds as long as
    // sizeHint gives the same height for each row.
    m_list->setUniformItemSizes(true);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit companyChosen(item->data(CodeRole).toString()); });
    // Activation covers the keyboard, such as Enter on the current row. A double click can fire
    // both signals, so the same code may be sent more than once.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit companyChosen(item->data(CodeRole).toString()); });
    layout->addWidget(m_list);
    // Hidden explicitly, so that showing the parent does not bring up an empty panel; setCompanies
    // shows it once there are rows.
    hide();
}

void WatchlistPanel::setCompanies(const QList<QPair<QString, QString>>& codesAndNames)
{
    // Keep the figures of the rows that stay.
    QHash<QString, QListWidgetItem*> kept;
    // takeItem hands the item over without deleting it. With rows A and B and a new list of B and
    // C, both are taken out, B goes back with its figures, C is created with "--", and A is
    // deleted at the end.
    while (m_list->count() > 0) {
        QListWidgetItem* item = m_list->takeItem(0);
        kept.insert(item->data(CodeRole).toString(), item);
    }
    for (const auto& [code, name] : codesAndNames) {
        QListWidgetItem* item = kept.take(code);
        if (!item) {
            item = new QListWidgetItem;
            item->setData(CodeRole, code);
            item->setData(PriceTextRole, QStringLiteral("--"));
            item->setData(PctTextRole, QStringLiteral("--"));
            item->setData(DirectionRole, int(market::Direction::Flat));
            // Without Qt::ItemIsDropEnabled a dragged row lands between other rows, not on top of
            // one.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        // Set on kept rows too, as the name may have changed. The code stands in for a missing
        // name, and refreshItem relies on that to avoid saying it twice.
        item->setData(NameRole, name.isEmpty() ? code : name);
        m_list->addItem(item);
        refreshItem(item);
    }
    // What is left in the hash is no longer listed, and the list widget has given up its
    // ownership.
    qDeleteAll(kept);
    setVisible(m_list->count() > 0);
    fitHeight();
}

void WatchlistPanel::showQuote(const QString& code, const market::QuoteReading& reading)
{
    QListWidgetItem* item = itemOf(code);
    // A reply may arrive after its company was removed; it is dropped then.
    if (!item)
        return;
    const market::QuoteDisplay shown = market::quoteDisplay(reading);
    item->setData(PriceTextRole, shown.price);
    item->setData(PctTextRole, core::formatPct(reading.changePct));
    item->setData(DirectionRole, int(shown.direction));
    // A good quote ends the grey state left by an earlier failure.
    item->setData(StaleRole, false);
    refreshItem(item);
}

void WatchlistPanel::showFailure(const QString& code)
{
    if (QListWidgetItem* item = itemOf(code)) {
        // Only the mark changes, so a row that never had a quote shows its "--" in grey.
        item->setData(StaleRole, true);
        refreshItem(item);
    }
}

QStringList WatchlistPanel::codes() const
{
    QStringList out;
    // Read from the rows themselves, so the order right after a drag is included.
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->data(CodeRole).toString();
    return out;
}

QString WatchlistPanel::spokenText(const QString& code) const
{
    const QListWidgetItem* item = itemOf(code);
    return item ? item->data(Qt::AccessibleTextRole).toString() : QString();
}

// Searches afresh on each call and keeps no index, because drags and setCompanies move or delete
// items. Gives null for a code without a row.
QListWidgetItem* WatchlistPanel::itemOf(const QString& code) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(CodeRole).toString() == code)
            return m_list->item(i);
    }
    return nullptr;
}

// Must run after each change to the roles it reads, since the stored text does not follow them. A
// new row without a name reads "7203 -- --".
void WatchlistPanel::refreshItem(QListWidgetItem* item)
{
    const QString code = item->data(CodeRole).toString();
    const QString name = item->data(NameRole).toString();
    QString spoken = code;
    if (name != code)
        spoken += u' ' + name;
    spoken +=
        u' ' + item->data(PriceTextRole).toString() + u' ' + item->data(PctTextRole).toString();
    if (item->data(StaleRole).toBool())
        spoken += QStringLiteral("（更新に失敗）");
    // The text is plain: it is what the row stands for, also in a drag.
    item->setText(spoken);
    item->setData(Qt::AccessibleTextRole, spoken);
    item->setToolTip(spoken);
}

void WatchlistPanel::fitHeight()
{
    // Room for every row, as nothing scrolls into view by a bar: three rows give 3 * 24 + 2 = 74
    // pixels.
    m_list->setFixedHeight(m_list->count() * kRowHeight + 2);
}

} // namespace tickora::shell
