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
    m_pressGlobal = event->globalPosition().toPoint();
    emit dragStarted();
    event->accept();
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressGlobal || !event->buttons().testFlag(Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->globalPosition().toPoint();
    const QPoint delta = position - *m_pressGlobal;
    // Each delta counts from the last step, not from the press. Going from (100, 200) to (103,
    // 198) emits (3, -2), and the next move is measured from (103, 198).
    m_pressGlobal = position;
    emit dragDelta(delta);
    event->accept();
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressGlobal || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the signal, so a listener of dragFinished finds the drag already over.
    m_pressGlobal.reset();
    emit dragFinished();
    event->accept();
}

} // namespace tickora::shell
