#pragma once

#include "alerts/feed_poller.h"
#include "market/quote_session.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/quote_panel.h"
#include "shell/tickora_window.h"
#include "shell/tray_controller.h"
#include "shell/window_placement.h"

#include <memory>

namespace tickora::test {

// Options for a window under test: the given master (or none), no polling
// timers, and a tray only when asked for.
shell::WindowOptions windowOptions(const QString& companiesPath = QString(), bool withTray = false);
std::unique_ptr<shell::TickoraWindow> makeWindow(const shell::WindowOptions& options);

// Types `text` into the search field and presses Enter.
void search(shell::TickoraWindow& window, const QString& text);

} // namespace tickora::test
