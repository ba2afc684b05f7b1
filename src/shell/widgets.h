#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tickora::shell {

// A label that shows its text as plain text, never as markup: labels show
// service replies, master names and stored values.
QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent);
QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent);
// What a screen reader says for a control and what it adds on request.
void setAccessible(QWidget* widget, const QString& name, const QString& description);

} // namespace tickora::shell
