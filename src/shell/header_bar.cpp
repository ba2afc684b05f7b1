#include "shell/header_bar.h"

#include <QMouseEvent>
#include <QPushButton>

namespace tickora::shell {

HeaderBar::HeaderBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("header"));
    setCursor(Qt::SizeAllCursor);
}

void HeaderBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Presses on the header's buttons reach the bar only when the button
    // passes them on (a disabled button does); they must never move the window.
    if (qobject_cast<QPushButton*>(childAt(event->position().toPoint()))) {
        QFrame::mousePressEvent(event);
        return;
    }
    _press_global = event->globalPosition().toPoint();
    emit drag_started();
    event->accept();
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!_press_global || !event->buttons().testFlag(Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->globalPosition().toPoint();
    const QPoint delta = position - *_press_global;
    _press_global = position;
    emit drag_delta(delta);
    event->accept();
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_press_global || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    _press_global.reset();
    emit drag_finished();
    event->accept();
}

} // namespace tickora::shell
