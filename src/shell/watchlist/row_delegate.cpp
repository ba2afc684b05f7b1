/*
 * Paints a list row from its item's roles: two lines of text with a sparkline beside the figures,
 * and a third line when there is a holding text. sizeHint() and paint() share the font and height
 * helpers, and layout() places the parts using column widths common to all rows. columns()
 * measures those widths on demand, after a model signal or a change of font. Sparklines are kept
 * as pixmaps by code, and each paint reuses, extends or redraws the one it needs. Both caches are
 * therefore updated from const methods while painting.
 */
#include "shell/watchlist/row_delegate.h"

#include "market/quote.h"
#include "shell/common/day_plot.h"
#include "shell/theme/style.h"

#include <QListWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tickora::shell {

namespace {

constexpr int kPadding = 5;   // at both ends of a row
constexpr int kMarkWidth = 8; // the alert's dot and a pixel
constexpr int kCodeGap = 5;   // between the code and the name
constexpr int kLineRoom = 2;  // above the first line and under the second
// On either side of the sparkline: less than the gaps the price and the
// percent had in one line, so the name keeps its room.
constexpr int kSparklineGap = 4;
constexpr qreal kLunchGap = 2;
// Thin enough for the painter's quick way with lines (at most a pixel).
constexpr qreal kSparklinePen = 1;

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

QFont boldSmallFont(const QFont& listFont)
{
    QFont font = smallFont(listFont);
    font.setBold(true);
    return font;
}

// The first line mixes a regular name with a bold price, so the taller of the two weights decides.
int firstLineHeight(const QFont& listFont)
{
    return std::max(QFontMetrics(figureFont(listFont)).height(),
                    QFontMetrics(boldFigureFont(listFont)).height());
}

int secondLineHeight(const QFont& listFont)
{
    return std::max(QFontMetrics(smallFont(listFont)).height(),
                    QFontMetrics(boldSmallFont(listFont)).height());
}

} // namespace

// With lines of 18 and 15 pixels the figures need 2 + 18 + 15 + 2 = 37, or kRowHeight if that is
// more. A held row adds 15 + 2 = 17 to it.
int RowDelegate::rowHeight(const QFont& font, bool held)
{
    const int figures = std::max(kRowHeight, kLineRoom + firstLineHeight(font) +
                                                 secondLineHeight(font) + kLineRoom);
    // A held row's own line under both, as wide as the row, so the
    // holding's figures are never cut for the sparkline's sake.
    return figures + (held ? secondLineHeight(font) + kLineRoom : 0);
}

RowDelegate::RowDelegate(QListWidget* view) : QStyledItemDelegate(view), m_view(view)
{
    QAbstractItemModel* model = view->model();
    // Only drops the flag. The list is walked at the next columns() call, so a burst of changes
    // costs one measuring, and the old widths stay for comparison.
    const auto remeasure = [this] { m_measured = false; };
    connect(model, &QAbstractItemModel::dataChanged, this, remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure);
    connect(model, &QAbstractItemModel::modelReset, this, remeasure);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The same test on HoldingRole decides the third line in paint(). The two must agree, or the
    // holding would be drawn outside its row.
    return QSize(option.rect.width(),
                 rowHeight(option.font, !index.data(HoldingRole).toString().isEmpty()));
}

void RowDelegate::setDaySeries(DaySeriesLookup lookup)
{
    m_series = std::move(lookup);
    // The kept pictures are matched by series pointer, which means nothing once another lookup
    // supplies the series.
    m_sparklines.clear();
    m_view->viewport()->update();
}

// The same for every row, since the columns are shared and a holding's line takes no width from
// the name.
int RowDelegate::nameWidth(int width, const QModelIndex& index) const
{
    Q_UNUSED(index)
    return layout(QRect(0, 0, width, rowHeight(m_view->font())), m_view->font(), false)
        .name.width();
}

// The figures and the sparkline are placed from the right edge, the mark and the code from the
// left, and the name gets what remains. In a row 300 wide starting at 0, with figures of 60 and a
// code of 26, the price covers 235 to 294 and the code 13 to 38, so the name starts at 44. The + 1
// terms are there because QRect::right() is the last pixel inside.
RowDelegate::Layout RowDelegate::layout(const QRect& row, const QFont& listFont, bool held) const
{
    const Columns& widths = columns(listFont);
    const QRect r = row.adjusted(kPadding, 0, -kPadding, 0);
    const int first = firstLineHeight(listFont);
    const int second = secondLineHeight(listFont);
    // Centred in the height of a row without a holding, whatever the row's real height, so the
    // first two lines sit alike in both kinds of row.
    const int top = r.top() + (rowHeight(listFont) - first - second) / 2;
    Layout l;
    l.price = QRect(r.right() - widths.figures + 1, top, widths.figures, first);
    l.pct = QRect(l.price.left(), top + first, widths.figures, second);
    l.sparkline = QRect(l.price.left() - kSparklineGap - kSparklineWidth, top, kSparklineWidth,
                        first + second);
    l.mark = QRect(r.left(), top, kMarkWidth, first);
    l.code = QRect(l.mark.right() + 1, top, widths.code, first);
    const int nameLeft = l.code.right() + 1 + kCodeGap;
    l.name = QRect(nameLeft, top, l.sparkline.left() - kSparklineGap - nameLeft, first);
    if (held)
        l.holding =
            QRect(nameLeft, top + first + second + kLineRoom / 2, r.right() - nameLeft + 1, second);
    return l;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const
{
    // Comes before the background, so that a cut row shows no selection or hover either.
    if (isCut(painter, option.rect))
        return;
    // The background (selection, hover) as the style draws it.
    QStyledItemDelegate::paint(painter, option, index);

    const bool stale = index.data(StaleRole).toBool();
    const Palette& colours = palette();
    const QColor ink = stale ? colours.stale : colours.ink;
    // Staleness wins over direction. It greys the name, the figures, the holding and the
    // sparkline, while the code and the alert's dot keep their colours.
    const QColor moved =
        stale ? colours.stale
              : directionColour(market::Direction(index.data(DirectionRole).toInt()));
    const QString holding = index.data(HoldingRole).toString();
    const QFont font = figureFont(option.font);
    const QFont small = smallFont(option.font);
    const Layout l = layout(option.rect, option.font, !holding.isEmpty());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!index.data(AlertRole).toString().isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.alert);
        painter->drawEllipse(QRectF(l.mark.left(), l.mark.center().y() - 2.5, 6, 6));
    }
    painter->setFont(small);
    painter->setPen(colours.muted);
    painter->drawText(l.code, Qt::AlignVCenter | Qt::AlignLeft, index.data(CodeRole).toString());
    painter->setFont(font);
    painter->setPen(ink);
    // Only the name and the holding are elided. The code and the figures have columns measured for
    // the widest text in the list.
    const QString shortName = QFontMetrics(font).elidedText(index.data(NameRole).toString(),
                                                            Qt::ElideRight, l.name.width());
    painter->drawText(l.name, Qt::AlignVCenter | Qt::AlignLeft, shortName);
    painter->setFont(boldFigureFont(option.font));
    painter->drawText(l.price, Qt::AlignVCenter | Qt::AlignRight,
                      index.data(PriceTextRole).toString());
    painter->setFont(boldSmallFont(option.font));
    painter->setPen(moved);
    painter->drawText(l.pct, Qt::AlignVCenter | Qt::AlignRight, index.data(PctTextRole).toString());
    if (!holding.isEmpty()) {
        painter->setFont(small);
        painter->setPen(
            stale ? colours.stale
                  : directionColour(market::Direction(index.data(HoldingDirectionRole).toInt())));
        painter->drawText(
            l.holding, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(small).elidedText(holding, Qt::ElideRight, l.holding.width()));
    }
    painter->restore();
    paintSparkline(painter, l.sparkline, index.data(CodeRole).toString(), moved);
}

// Draws from a picture kept for the code. An unchanged series costs one pixmap copy, a series that
// grew within its range gets its new lines added, and anything else is drawn anew.
void RowDelegate::paintSparkline(QPainter* painter, const QRect& area, const QString& code,
                                 const QColor& colour) const
{
    const market::DaySeries* series = m_series ? m_series(code) : nullptr;
    // One point makes no line. The picture is dropped too, so a series that shrank leaves nothing
    // old behind.
    if (!series || series->points.size() < 2) {
        m_sparklines.remove(code);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QList<market::DayPoint>& points = series->points;
    // Creates an empty entry the first time a code is seen. Its null picture fails the test below,
    // which leads to a full drawing.
    Sparkline& kept = m_sparklines[code];
    const bool sameLook = kept.series == series && kept.prev == series->prev &&
                          kept.day == series->day && kept.colour == colour.rgba() &&
                          kept.baseline == palette().muted.rgba() && kept.size == area.size() &&
                          kept.ratio == ratio && !kept.picture.isNull();
    // The series may change behind the same pointer, so the count and the last point are compared
    // as well. A last point changed in place keeps the count, and is neither reused nor taken as
    // growth. Earlier points are not compared.
    if (sameLook && kept.points == points.size() && kept.last == points.last()) {
        painter->drawPixmap(area.topLeft(), kept.picture);
        return;
    }
    // Points added to a series drawn before, within its range: only their
    // lines are drawn, over the picture kept.
    bool grown = sameLook && kept.points >= 2 && kept.points < points.size() &&
                 points[kept.points - 1] == kept.last;
    // A price outside the kept range would change the scale of the whole line. With a range of 990
    // to 1010, a new 1005 can be added but 1012 forces a full drawing.
    for (qsizetype i = kept.points; grown && i < points.size(); ++i)
        grown = points[i].price >= kept.low && points[i].price <= kept.high;
    // Room for the pen at the top and the bottom.
    const QRectF inside(0.5, 2, area.width() - 1, area.height() - 4);
    // The kept range is handed over when growing, so that the new lines use the scale of those
    // already in the picture.
    const DayPlot plot = grown ? DayPlot(*series, inside, kLunchGap, std::pair{kept.low, kept.high})
                               : DayPlot(*series, inside, kLunchGap);
    if (grown) {
        // Begins at the last point already drawn, so the new line joins the old: with 50 points
        // kept and 52 now, from index 49.
        const QList<QPolygonF> added = plot.pieces(ratio, kept.points - 1);
        if (!added.isEmpty()) {
            QPainter p(&kept.picture);
            drawPieces(&p, added, QPen(colour, kSparklinePen));
        }
    } else {
        QPixmap picture = std::move(kept.picture); // its memory again, when of the size
        // A pixmap's size is in device pixels: an area of 60 by 30 at a ratio of 1.5 needs 90 by
        // 45.
        if (picture.size() != area.size() * ratio)
            picture = QPixmap(area.size() * ratio);
        kept = Sparkline{series,        0,           {},    series->prev,      series->day,
                         colour.rgba(), area.size(), ratio, std::move(picture)};
        kept.baseline = palette().muted.rgba();
        // Set before the painter is opened, so that everything below is drawn in the row's logical
        // coordinates.
        kept.picture.setDevicePixelRatio(ratio);
        // Needed in either case: a reused pixmap still shows the old line, and a new one starts
        // with undefined content.
        kept.picture.fill(Qt::transparent);
        QPainter p(&kept.picture);
        if (series->prev) {
            QColor faint = palette().muted;
            faint.setAlphaF(0.45f);
            // Dotted, like the day chart's previous close: a solid line at
            // the row's edge would read as a divider between rows.
            QPen baseline(faint, 1);
            baseline.setDashPattern({1, 2});
            p.setPen(baseline);
            // Puts the one-pixel line in the middle of a pixel row, where antialiasing does not
            // spread it over two: 12.7 becomes 12.5.
            const qreal y = std::floor(plot.y(*series->prev)) + 0.5;
            p.drawLine(QPointF(0, y), QPointF(area.width(), y));
        }
        drawPieces(&p, plot.pieces(ratio), QPen(colour, kSparklinePen));
    }
    // Both ways of drawing end here. These values describe what the picture now shows, and the
    // next paint decides by them.
    kept.points = points.size();
    kept.last = points.last();
    kept.low = plot.low();
    kept.high = plot.high();
    painter->drawPixmap(area.topLeft(), kept.picture);
}

// Takes the text away from the base class's painting, which would otherwise draw the item's own
// text under the columns painted here.
void RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text.clear();
    option->features &= ~QStyleOptionViewItem::HasDisplay;
}

// Tells whether a row is only partly in view. In a viewport 100 high, a row 44 high at 80 reaches
// 123 and is cut. A row wholly outside is not, and neither is any row painted on another device.
bool RowDelegate::isCut(const QPainter* painter, const QRect& row) const
{
    if (painter->device() != m_view->viewport())
        return false;
    const auto cuts = [&row](const QRect& edge) {
        return row.intersects(edge) && !edge.contains(row);
    };
    // The visible region can be smaller than the viewport, when a parent clips it for example, so
    // both are tried.
    return cuts(m_view->viewport()->rect()) ||
           cuts(m_view->viewport()->visibleRegion().boundingRect());
}

const RowDelegate::Columns& RowDelegate::columns(const QFont& listFont) const
{
    if (m_measured && listFont == m_measuredFont)
        return m_columns;
    const QFontMetrics codeMetrics(smallFont(listFont));
    const QFontMetrics priceMetrics(boldFigureFont(listFont));
    const QFontMetrics pctMetrics(boldSmallFont(listFont));
    // Least widths, so that short or missing texts do not make the columns narrower than these
    // samples.
    Columns measured{codeMetrics.horizontalAdvance(QStringLiteral("0000")),
                     std::max(priceMetrics.horizontalAdvance(QStringLiteral("0,000")),
                              pctMetrics.horizontalAdvance(QStringLiteral("+0.00%")))};
    // Goes through the whole list, not just the rows in view, so the columns do not shift while
    // scrolling.
    for (int i = 0; i < m_view->count(); ++i) {
        const QListWidgetItem* item = m_view->item(i);
        measured.code =
            std::max(measured.code, codeMetrics.horizontalAdvance(item->data(CodeRole).toString()));
        measured.figures = std::max(
            {measured.figures, priceMetrics.horizontalAdvance(item->data(PriceTextRole).toString()),
             pctMetrics.horizontalAdvance(item->data(PctTextRole).toString())});
    }
    m_measured = true;
    m_measuredFont = listFont;
    // Asks for a repaint only when a width really changed. A new price no wider than the column
    // leaves the other rows alone.
    if (!(measured == m_columns)) {
        m_columns = measured;
        // Rows painted before the change were laid out in the old widths.
        m_view->viewport()->update();
    }
    return m_columns;
}

} // namespace tickora::shell
