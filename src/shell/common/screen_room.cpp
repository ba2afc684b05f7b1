/*
 * Fits a dialog, frame included, into the available area of its screen: roomFor() limits the size
 * and keepOnScreen() corrects the position. Without a screen both leave things as they are.
 */
#include "shell/common/screen_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tickora::shell {

namespace {

// A frame the system has not told of yet.
const QMargins kUnknownFrame(4, 36, 4, 4);

} // namespace

QRect availableArea(const QWidget* dialog)
{
    const QWidget* over = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frameAllowance(const QWidget* dialog)
{
    const QWindow* handle = dialog->windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    // All-zero margins count as not told yet.
    return known.isNull() ? kUnknownFrame : known;
}

QSize roomFor(const QWidget* dialog, const QSize& wanted)
{
    const QRect area = availableArea(dialog);
    if (area.isEmpty())
        return wanted;
    // In an area of 400 by 400 the assumed frame leaves 392 by 360, which is what a wanted 460 by
    // 420 becomes.
    return wanted.boundedTo(area.marginsRemoved(frameAllowance(dialog)).size());
}

void keepOnScreen(QWidget* dialog)
{
    const QRect area = availableArea(dialog);
    if (area.isEmpty())
        return;
    // Where the dialog itself may be, its frame around it on the screen.
    const QRect inside = area.marginsRemoved(frameAllowance(dialog));
    const QRect now = dialog->geometry();
    QPoint at = now.topLeft();
    // The left and top limits are applied last, so a dialog too large for the area keeps its top
    // left corner in view.
    at.setX(std::max(inside.left(), std::min(at.x(), inside.right() + 1 - now.width())));
    at.setY(std::max(inside.top(), std::min(at.y(), inside.bottom() + 1 - now.height())));
    if (at != now.topLeft())
        dialog->move(dialog->pos() + (at - now.topLeft()));
}

} // namespace tickora::shell
