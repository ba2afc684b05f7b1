#pragma once

#include <QByteArray>

namespace tickora::platform {

// What the session says about its display servers.
struct SessionDisplays {
    QByteArray sessionType;    // XDG_SESSION_TYPE: "wayland", "x11", …
    QByteArray x11Display;     // DISPLAY
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray userPlatform;   // QT_QPA_PLATFORM, the user's own choice
};

SessionDisplays currentSessionDisplays();

// The platform the program asks Qt for, or empty to leave the choice to
// Qt. On a Wayland desktop a client can neither place its own window nor
// keep it above others, so the remembered place, the fit to the screen, the
// edge tab and staying on top would all stop working: when X11 is reachable
// there too (XWayland) and the user has not chosen, the program runs on it.
QByteArray platformFor(const SessionDisplays& session);

// Sets that choice for the QApplication about to be made (Linux and the
// other freedesktop systems; elsewhere nothing).
void choosePlatform();

} // namespace tickora::platform
