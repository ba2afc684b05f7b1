#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace tickora::shell {

// The room a dialog has on the screen: the available area of the screen of
// the window it belongs to (its own where it belongs to none), empty where
// there is no screen at all.
QRect availableArea(const QWidget* dialog);
// The frame the system puts around the dialog; before a window manager has
// said (it does only once the dialog is mapped), a title bar and thin edges.
QMargins frameAllowance(const QWidget* dialog);
// The largest size the dialog may have for it and its frame to fit in the
// available area: `wanted`, made smaller where the area is.
QSize roomFor(const QWidget* dialog, const QSize& wanted);
// Moves the dialog as little as it takes for it and its frame to be inside
// the available area.
void keepOnScreen(QWidget* dialog);

} // namespace tickora::shell
