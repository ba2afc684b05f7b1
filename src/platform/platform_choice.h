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

// On Windows the platform is always Qt's own, but with DirectWrite as its
// font engine unless the user has chosen otherwise: the default GDI engine
// faults on a colour-emoji font, and DirectWrite draws colour emoji on
// Windows 10 and 11. Empty when the user's choice stands.
QByteArray windowsPlatformFor(const QByteArray& userPlatform);

// Sets that choice for the QApplication about to be made, in the
// environment (never in argv, which Qt reads back through the ANSI code
// page on Windows).
void choosePlatform();

} // namespace tickora::platform
