#include "shell/watchlist/row_delegate.h"

#include "market/quote.h"
#include "shell/theme/style.h"

#include <QListWidget>
#include <QPainter>
#include <algorithm>

namespace tickora::shell {

namespace {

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
    return std::max(RowDelegate::kRowHeight,
                    QFontMetrics(figureFont(listFont)).height() + kLineRoom);
}

int holdingLineHeight(const QFont& listFont)
{
    return std::max(RowDelegate::kHeldRowHeight - RowDelegate::kRowHeight,
                    QFontMetrics(smallFont(listFont)).height());
}

} // namespace

int RowDelegate::rowHeight(const QFont& font, bool held)
{
    // The holding's line rises into the first line's room as far as it
    // leaves room under itself.
    return firstLineHeight(font) + (held ? holdingLineHeight(font) : 0);
}

RowDelegate::RowDelegate(QListWidget* view) : QStyledItemDelegate(view), m_view(view)
{
    QAbstractItemModel* model = view->model();
    const auto remeasure = [this] { m_measured = false; };
    connect(model, &QAbstractItemModel::dataChanged, this, remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure);
    connect(model, &QAbstractItemModel::modelReset, this, remeasure);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.rect.width(),
                 rowHeight(option.font, !index.data(HoldingRole).toString().isEmpty()));
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const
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
    painter->setPen(stale ? colours.stale
                          : directionColour(market::Direction(index.data(DirectionRole).toInt())));
    painter->drawText(pct, Qt::AlignVCenter | Qt::AlignRight, index.data(PctTextRole).toString());
    if (!holding.isEmpty()) {
        const QRect line(name.left(), r.bottom() + 1 - kHoldingRise, r.right() - name.left() + 1,
                         holdingLineHeight(option.font));
        painter->setFont(small);
        painter->setPen(
            stale ? colours.stale
                  : directionColour(market::Direction(index.data(HoldingDirectionRole).toInt())));
        painter->drawText(line, Qt::AlignTop | Qt::AlignLeft,
                          QFontMetrics(small).elidedText(holding, Qt::ElideRight, line.width()));
    }
    painter->restore();
}

void RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text.clear();
    option->features &= ~QStyleOptionViewItem::HasDisplay;
}

bool RowDelegate::isCut(const QPainter* painter, const QRect& row) const
{
    if (painter->device() != m_view->viewport())
        return false;
    const auto cuts = [&row](const QRect& edge) {
        return row.intersects(edge) && !edge.contains(row);
    };
    return cuts(m_view->viewport()->rect()) ||
           cuts(m_view->viewport()->visibleRegion().boundingRect());
}

const RowDelegate::Columns& RowDelegate::columns(const QFont& listFont) const
{
    if (m_measured && listFont == m_measuredFont)
        return m_columns;
    const QFontMetrics codeMetrics(smallFont(listFont));
    const QFontMetrics pctMetrics(boldFigureFont(listFont));
    Columns measured{codeMetrics.horizontalAdvance(QStringLiteral("0000")),
                     pctMetrics.horizontalAdvance(QStringLiteral("+0.00%"))};
    for (int i = 0; i < m_view->count(); ++i) {
        const QListWidgetItem* item = m_view->item(i);
        measured.code =
            std::max(measured.code, codeMetrics.horizontalAdvance(item->data(CodeRole).toString()));
        measured.pct = std::max(measured.pct,
                                pctMetrics.horizontalAdvance(item->data(PctTextRole).toString()));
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

} // namespace tickora::shell
