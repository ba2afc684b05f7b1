#pragma once

#include "platform/autostart_store.h"

#include <QString>

namespace tickora::shell {

// What the tray says about autostart: the menu entry and the balloons after
// a switch. Windows starts the program with the system, the freedesktop
// desktops with the user's session.
struct AutostartTexts {
    QString entry;
    QString switchedOn;
    QString switchedOff;
};
AutostartTexts autostartTexts(platform::AutostartKind kind);

} // namespace tickora::shell
