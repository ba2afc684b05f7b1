#pragma once

#include <QObject>
#include <QPoint>

class QScreen;
class QSettings;
class QWidget;

namespace tickora::shell {

class EdgeTab;

// Where the main window sits: moved by the header, kept on the visible
// screen, remembered between runs under "window/x", "window/y" and
// "window/screen", and stashed to the edge tab at the right screen edge.
// Only the user's own moves (a finished drag, a stash, hiding, quitting)
// are saved; keeping the window on screen saves nothing.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // None of the three is owned; all must outlive the placement.
    WindowPlacement(QWidget& window, EdgeTab& tab, QSettings& settings, QObject* parent = nullptr);

    // Puts the window at its stored place, kept on screen, or at the
    // default place near the top-right corner of the primary screen.
    void restore();
    // A drag of the header: moves by `delta`, unclamped and unsaved until
    // the drag finishes.
    void moveBy(QPoint delta);
    void finishMove();
    // Pulls the window wholly into the available area of the screen under
    // its centre (else its own screen, else the primary one).
    void keepOnScreen();
    void save();
    // Saves, hides the window and shows the tab at the right edge of the
    // window's screen, lined up with the window's centre.
    void stash();

    // The screen the window is kept on, by the rule of keepOnScreen.
    QScreen* targetScreen() const;

protected:
    // Once the window has its real size (first show) and whenever it
    // grows while shown, it is kept on screen again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    EdgeTab& m_tab;
    QSettings& m_settings;
    bool m_shownOnce = false;
};

} // namespace tickora::shell
