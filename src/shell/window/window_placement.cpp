/*
 * Moves the main window and stores its position, leaving the arithmetic to the placement rules.
 * During a drag moveBy shifts the window freely; finishMove then clamps it and saves the result.
 * The event filter clamps again on the first show and on resizes while visible, since a position
 * that fitted one height may not fit another. Those corrections are not written to the settings.
 */
#include "shell/window/window_placement.h"

#include "shell/window/edge_tab.h"
#include "shell/window/placement_rules.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace tickora::shell {

namespace {

const QString kKeyX = QStringLiteral("window/x");
const QString kKeyY = QStringLiteral("window/y");
const QString kKeyScreen = QStringLiteral("window/screen");

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, EdgeTab& tab, QSettings& settings,
                                 QObject* parent)
    : QObject(parent), m_window(window), m_tab(tab), m_settings(settings)
{
    m_window.installEventFilter(this);
}

void WindowPlacement::restore()
{
    // Both coordinates must be present and readable; if either fails, the pair is dropped and the
    // default place is used.
    if (m_settings.contains(kKeyX) && m_settings.contains(kKeyY)) {
        const auto x = storedCoordinate(m_settings.value(kKeyX));
        const auto y = storedCoordinate(m_settings.value(kKeyY));
        if (x && y) {
            m_window.move(*x, *y);
            // A stored place may lie on a screen that is no longer connected, so it is clamped
            // before use.
            keepOnScreen();
            return;
        }
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        m_window.move(defaultPosition(primary->availableGeometry(), m_window.width()));
}

void WindowPlacement::moveBy(QPoint delta)
{
    m_window.move(m_window.pos() + delta);
}

void WindowPlacement::finishMove()
{
    // Clamping comes first so that the position saved is the one the window ends up at.
    keepOnScreen();
    save();
}

QScreen* WindowPlacement::targetScreen() const
{
    // The rectangles keep the order of the screens, so the chosen index fits both lists. Full
    // geometry is used here, so a centre over a taskbar still counts as on that screen; only the
    // clamping uses the available area.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> rects;
    rects.reserve(screens.size());
    for (const QScreen* screen : screens)
        rects << screen->geometry();
    const int index = chooseScreenIndex(m_window.frameGeometry().center(), rects,
                                        int(screens.indexOf(m_window.screen())),
                                        int(screens.indexOf(QGuiApplication::primaryScreen())));
    return index >= 0 ? screens.at(index) : nullptr;
}

void WindowPlacement::keepOnScreen()
{
    if (QScreen* target = targetScreen())
        m_window.move(clampToArea(m_window.frameGeometry(), target->availableGeometry()));
}

void WindowPlacement::save()
{
    m_settings.setValue(kKeyX, m_window.x());
    m_settings.setValue(kKeyY, m_window.y());
    if (QScreen* current = m_window.screen())
        m_settings.setValue(kKeyScreen, current->name());
}

void WindowPlacement::stash()
{
    save();
    QScreen* target = m_window.screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const int preferredY = stashPreferredY(m_window.y(), m_window.height(), m_tab.height());
    m_window.hide();
    // The tab is placed before it is shown, so it does not first appear at an earlier position.
    if (target)
        m_tab.placeAtRightEdge(target->availableGeometry(), preferredY);
    m_tab.show();
    m_tab.raise();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        // The place was restored with the height the window had before its
        // layout ran. Only the first show: later the window comes back
        // exactly where it was.
        if (event->type() == QEvent::Show && !m_shownOnce) {
            m_shownOnce = true;
            keepOnScreen();
        } else if (event->type() == QEvent::Resize && m_window.isVisible()) {
            // Resizes while hidden are skipped. keepOnScreen only moves the window, which sends no
            // new resize, so this does not call itself again.
            keepOnScreen();
        }
    }
    // The base class returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace tickora::shell
