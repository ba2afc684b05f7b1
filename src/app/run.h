#pragma once

#include "app/application.h"

#include <functional>

class QApplication;

namespace tickora::app {

// The program from its Qt application to its end: Qt's Japanese texts, one
// widget per user (a second start hands its arguments to the first and
// ends with 0), the application object, its window and the event loop.
// `started` sees the application object before its window shows (tests
// and tools watch it there). Returns the exit status.
int run(QApplication& application, const Options& options = {},
        const std::function<void(Application&)>& started = {});

} // namespace tickora::app
