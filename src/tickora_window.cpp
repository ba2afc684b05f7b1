/*
 * Passes the parent to QWidget and adds no other setup.
 */
#include "tickora_window.h"

namespace tickora {

TickoraWindow::TickoraWindow(QWidget* parent) : QWidget(parent) {}

} // namespace tickora
