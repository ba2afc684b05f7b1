/*
 * Picks Qt's platform plugin from the environment and passes the choice on through
 * QT_QPA_PLATFORM, so choosePlatform() must run before the application object is constructed, when
 * Qt reads it.
 */
#include "platform/platform_choice.h"

#include <QtGlobal>

namespace tickora::platform {

SessionDisplays currentSessionDisplays()
{
    return {qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
            qgetenv("QT_QPA_PLATFORM")};
}

QByteArray platformFor(const SessionDisplays& session)
{
    if (!session.userPlatform.trimmed().isEmpty())
        return QByteArray();
    // Either sign is enough; " Wayland" matches too, once trimmed and lower-cased.
    const bool wayland =
        session.sessionType.trimmed().toLower() == "wayland" || !session.waylandDisplay.isEmpty();
    // xcb needs an X server, so a Wayland session without DISPLAY keeps Qt's own choice.
    if (wayland && !session.x11Display.isEmpty())
        return QByteArrayLiteral("xcb");
    return QByteArray();
}

QByteArray windowsPlatformFor(const QByteArray& userPlatform)
{
    if (!userPlatform.trimmed().isEmpty())
        return QByteArray();
    return QByteArrayLiteral("windows:fontengine=directwrite");
}

void choosePlatform()
{
#if defined(Q_OS_WIN)
    const QByteArray platform = windowsPlatformFor(qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const QByteArray platform = platformFor(currentSessionDisplays());
    // Empty means no override; writing it would wipe out a value the user set.
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
#endif
}

} // namespace tickora::platform
