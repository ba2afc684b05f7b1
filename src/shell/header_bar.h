#pragma once

#include <QFrame>
#include <QPoint>
#include <optional>

namespace tickora::shell {

// The window's header strip. A left press anywhere on it except on one of its
// push buttons starts a drag; the bar reports the pointer's movement as
// deltas and leaves moving the window to whoever listens.
class HeaderBar : public QFrame {
    Q_OBJECT
public:
    explicit HeaderBar(QWidget* parent = nullptr);

signals:
    void dragStarted();
    // New pointer position minus the previous one, in global whole pixels.
    void dragDelta(QPoint delta);
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Pointer position at the last drag step; empty while no drag runs.
    std::optional<QPoint> m_pressGlobal;
};

} // namespace tickora::shell
