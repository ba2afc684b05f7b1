#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QListWidget;

namespace tickora::shell {

// Paints a watchlist row once, as its columns: the alert mark, the code,
// the name (elided), the price and the change percent at the right, and a
// held row's second line under the name, in the colours of the look's
// table (palette()). The code and the percent columns are as wide as their
// widest text in the list, the price as its own text: the name gets all the
// rest. The item's display text is what the row stands for (a drag, the
// accessibility bus), never painted: the style would draw it under the
// columns. A row cut by the edge of what shows is not painted at all (the
// list scrolls by whole rows), so no half glyph ever shows.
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

    // The least height of a row, and of a held row with its second line;
    // a row is taller when its type needs more (see rowHeight).
    static constexpr int kRowHeight = 26;
    static constexpr int kHeldRowHeight = 42;
    // A row's height in the list's `font`: its line of figures, and the
    // holding's line under it when `held`, each as tall as its type needs.
    static int rowHeight(const QFont& font, bool held);

    explicit RowDelegate(QListWidget* view);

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
        int pct = 0;
        bool operator==(const Columns& other) const
        {
            return code == other.code && pct == other.pct;
        }
    };
    // The widest code and percent of the list, at least those of "0000"
    // and "+0.00%" so the columns do not jump while the first figures come.
    const Columns& columns(const QFont& listFont) const;

    QListWidget* m_view;
    mutable Columns m_columns;
    mutable QFont m_measuredFont;
    mutable bool m_measured = false;
};

} // namespace tickora::shell
