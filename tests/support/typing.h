#pragma once

#include <QString>

class QWidget;

namespace tickora::test {

// Types `text` into `widget` at its cursor the way an input method hands
// over what was composed, which is how Japanese arrives: one commit, an edit
// by the user. (QTest's key clicks carry Latin-1 text only.)
void commitText(QWidget* widget, const QString& text);

} // namespace tickora::test
