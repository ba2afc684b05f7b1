/*
 * Delivers the commit event directly rather than queueing it, so the widget has handled the text
 * when commitText() returns.
 */
#include "typing.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWidget>

namespace tickora::test {

void commitText(QWidget* widget, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace tickora::test
