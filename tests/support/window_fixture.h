#pragma once

#include "alerts/feed_poller.h"
#include "app/application.h"
#include "market/quote_session.h"
#include "shell/centres/centre_controller.h"
#include "shell/quote/quote_panel.h"
#include "shell/tray/notifier.h"
#include "shell/tray/tray_controller.h"
#include "shell/window/edge_tab.h"
#include "shell/window/header_bar.h"
#include "shell/window/tickora_window.h"
#include "shell/window/window_placement.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace tickora::test {

// Readies a test run of the program in `dir`: its settings go there, and
// the application keeps running when its last window closes, since the
// window only ever hides. False when the directory could not be made.
bool startWindowTests(const QTemporaryDir& dir);

// Options for a program under test: the given master (or none), no polling
// timers, and a tray only when asked for.
app::Options windowOptions(const QString& companiesPath = QString(), bool withTray = false);
std::unique_ptr<app::Application> makeWindow(const app::Options& options);

// Writes `bytes` as a company master at `path` and gives back the path; a
// file that cannot be written stops the test run, since the test is wrong.
QString writeMaster(const QString& path, const QByteArray& bytes);

// Moves the program's window near the top-right corner of the screen named
// so (the offscreen platform's names from its configuration); elsewhere
// nothing moves.
void placeOnScreen(app::Application& program, const QString& screenName);

// Types `text` into the search field and presses Enter.
void search(app::Application& program, const QString& text);

} // namespace tickora::test
