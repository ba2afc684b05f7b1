#pragma once

#include "shell/tray/notifier.h"
#include "shell/tray/tray_controller.h"

#include <functional>

namespace tickora::test {

// A tray and the notifier that speaks through it, the autostart switch's
// outcome wired to the notifier as the program wires it.
struct VoicedTray {
    shell::TrayController tray;
    shell::Notifier notifier{tray};

    VoicedTray(std::function<bool()> trayAvailable, platform::AutostartStore* autostart)
        : tray(std::move(trayAvailable), autostart)
    {
        QObject::connect(&tray, &shell::TrayController::autostartSwitched, &notifier,
                         &shell::Notifier::autostartSwitched);
        QObject::connect(&tray, &shell::TrayController::autostartFailed, &notifier,
                         &shell::Notifier::autostartFailed);
    }
};

} // namespace tickora::test
