#pragma once

#include <QWidget>

class QPushButton;
class QRect;

namespace tickora::shell {

// The small tab that stands in for the main window at the right screen edge
// while the window is stashed. A separate frameless top-level window; it
// starts hidden and asks for the window back on each click.
class EdgeTab : public QWidget {
    Q_OBJECT
public:
    explicit EdgeTab(QWidget* parent = nullptr);

    // Shows the number of unread important-IR items; 0 or less shows none.
    void setUnreadCount(int count);
    // The company on show, a line of the tooltip under the unread count
    // (empty: none).
    void setGlance(const QString& glance);

    // Moves the tab flush against the right edge of `screenGeometry` (an
    // available area), at `preferredY` kept inside the area's rows.
    void placeAtRightEdge(const QRect& screenGeometry, int preferredY);

    QPushButton* button() const { return m_button; }

signals:
    void restoreRequested();

protected:
    // A hidden tab is under no pointer: its button loses the hover look even
    // where the system sends no leave for a window that goes away under the
    // pointer (Windows), so the next stash shows it in its plain colour.
    void hideEvent(QHideEvent* event) override;

private:
    void updateToolTip();

    QPushButton* m_button;
    int m_unread = 0;
    QString m_glance;
};

} // namespace tickora::shell
