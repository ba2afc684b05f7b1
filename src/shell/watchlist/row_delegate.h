#pragma once

#include "market/day_series.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

class QListWidget;

namespace tickora::shell {

// Paints a watchlist row once, in two lines: the alert mark, the code, the
// name (elided), the day's sparkline and the price (bold) on the first; a
// held row's holding under the name and the change percent under the price
// on the second; in the colours of the look's table (palette()). The code
// and the figures' columns are as wide as their widest text in the list (the
// figures' as the widest price or percent), so every row's sparkline sits
// at the same place; the name gets all the rest. The sparkline spans both
// lines: the day's prices from the first opening to the last close, the
// lunch break a narrow gap, against a faint line at the previous close,
// coloured like the percent; nothing with fewer than two points. The item's display text is what
// the row stands for (a drag, the accessibility bus), never painted: the style would draw it under
// the columns. A row cut by the edge of what shows is not painted at all (the list scrolls by whole
// rows), so no half glyph ever shows.
class RowDelegate : public QStyledItemDelegate {
public:
    // What a row's item holds.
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

    // The least height of a row; a row is taller when its type needs more
    // (see rowHeight).
    static constexpr int kRowHeight = 39;
    // The sparkline's width, in the list's (device-independent) pixels.
    static constexpr int kSparklineWidth = 40;
    // A row's height in the list's `font`: its line of figures and the line
    // under it, each as tall as its type needs, and a held row's line of
    // its holding under both.
    static int rowHeight(const QFont& font, bool held = false);

    // A company's series of the day by its code; none: no sparkline.
    using DaySeriesLookup = std::function<const market::DaySeries*(const QString& code)>;

    explicit RowDelegate(QListWidget* view);

    void setDaySeries(DaySeriesLookup lookup);
    // The width the name gets in a row of `width` pixels.
    int nameWidth(int width, const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // Whether the part of the list on show cuts the row: the list's own
    // edge, or the edge of the window's body when that scrolls. (Not so
    // for the picture of a dragged row, painted elsewhere.)
    bool isCut(const QPainter* painter, const QRect& row) const;

    struct Columns {
        int code = 0;
        int figures = 0;
        bool operator==(const Columns& other) const
        {
            return code == other.code && figures == other.figures;
        }
    };
    // The widest code, and the widest price or percent, of the list, at
    // least those of "0000", "0,000" and "+0.00%" so the columns do not
    // jump while the first figures come.
    const Columns& columns(const QFont& listFont) const;

    struct Layout {
        QRect mark, code, name, holding, sparkline, price, pct;
    };
    Layout layout(const QRect& row, const QFont& listFont, bool held) const;

    // The sparkline of `code` in `area`, drawn once for each state of its
    // series and kept; points added within the range drawn are drawn over
    // the picture kept.
    void paintSparkline(QPainter* painter, const QRect& area, const QString& code,
                        const QColor& colour) const;
    struct Sparkline {
        const market::DaySeries* series = nullptr;
        qsizetype points = 0;
        market::DayPoint last;
        std::optional<double> prev;
        QDate day;
        QRgb colour = 0;
        QSize size;
        qreal ratio = 1;
        QPixmap picture;
        QRgb baseline = 0; // the previous close's colour (the look's)
        double low = 0;    // the range it was drawn in
        double high = 0;
    };

    QListWidget* m_view;
    DaySeriesLookup m_series;
    mutable QHash<QString, Sparkline> m_sparklines;
    mutable Columns m_columns;
    mutable QFont m_measuredFont;
    mutable bool m_measured = false;
};

} // namespace tickora::shell
