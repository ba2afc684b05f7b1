#pragma once

#include "alerts/feed_poller.h"
#include "market/quote_session.h"
#include "shell/edge_tab.h"
#include "shell/header_bar.h"
#include "shell/quote_panel.h"
#include "shell/tickora_window.h"
#include "shell/tray_controller.h"
#include "shell/window_placement.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace tickora::test {

// Readies a test run of windows in `dir`: the program's settings go there,
// and the application keeps running when its last window closes, since the
// window only ever hides. False when the directory could not be made.
bool startWindowTests(const QTemporaryDir& dir);

// Options for a window under test: the given master (or none), no polling
// timers, and a tray only when asked for.
shell::WindowOptions windowOptions(const QString& companiesPath = QString(), bool withTray = false);
std::unique_ptr<shell::TickoraWindow> makeWindow(const shell::WindowOptions& options);

// Writes `bytes` as a company master at `path` and gives back the path; a
// file that cannot be written stops the test run, since the test is wrong.
QString writeMaster(const QString& path, const QByteArray& bytes);

// Types `text` into the search field and presses Enter.
void search(shell::TickoraWindow& window, const QString& text);

} // namespace tickora::test
