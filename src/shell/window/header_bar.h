#pragma once

#include <QFrame>
#include <QPoint>
#include <optional>

class QPushButton;

namespace tickora::shell {

// The window's header strip: the logo, the title and three buttons (the
// bell, stash and hide). A left press anywhere on it except on one of its
// push buttons starts a drag; the bar reports the pointer's movement as
// deltas and leaves moving the window to whoever listens.
class HeaderBar : public QFrame {
    Q_OBJECT
public:
    explicit HeaderBar(QWidget* parent = nullptr);
    static constexpr int kHeight = 44;

    QPushButton* bellButton() const { return m_bell; }
    QPushButton* stashButton() const { return m_stash; }
    QPushButton* hideButton() const { return m_hide; }

    // The bell's text, tooltip and spoken name, which carry the unread
    // counts.
    void setBell(const QString& text, const QString& toolTip, const QString& spokenName);

signals:
    // New pointer position minus the previous one, in global whole pixels.
    void dragDelta(QPoint delta);
    void dragFinished();
    void bellClicked();
    void stashClicked();
    void hideClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Pointer position at the last drag step; empty while no drag runs.
    std::optional<QPoint> m_pressGlobal;
    QPushButton* m_bell = nullptr;
    QPushButton* m_stash = nullptr;
    QPushButton* m_hide = nullptr;
};

} // namespace tickora::shell
