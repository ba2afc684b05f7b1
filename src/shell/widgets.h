#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tickora::shell {

// A label that shows its text as plain text, never as markup: labels show
// service replies, master names and stored values.
QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent);
// The same for a one-line text that may be longer than its room: it is cut
// with "…" as painted, and the whole text is its tooltip then. text() stays
// the whole text, as the accessibility bus reads it.
QLabel* makeElidedLabel(const QString& text, const QString& objectName, QWidget* parent);
QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent);
// What a screen reader says for a control and what it adds on request.
void setAccessible(QWidget* widget, const QString& name, const QString& description);

} // namespace tickora::shell
