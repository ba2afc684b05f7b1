#pragma once

#include <QString>

namespace tickora::shell {

// Style sheet of the main window: the rounded white card with its navy
// header, the grey price and vote panels and the coloured buttons.
QString mainWindowStyleSheet();

// Style sheet of the edge tab: a navy button rounded on its left side.
QString edgeTabStyleSheet();

} // namespace tickora::shell
