/*
 * Settles at compile time which autostart store, start command and kind this system uses; the
 * choices must agree, since the store keeps the command in its own form.
 */
#include "platform/autostart_store.h"

#include <QCoreApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include "platform/win/registry_autostart_store.h"
#elif defined(TICKORA_XDG_AUTOSTART)
#include "platform/xdg/xdg_autostart_store.h"
#endif

namespace tickora::platform {

std::unique_ptr<AutostartStore> makeSystemAutostartStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<win::RegistryAutostartStore>();
#elif defined(TICKORA_XDG_AUTOSTART)
    return std::make_unique<xdg::XdgAutostartStore>(xdg::systemAutostartDirectory(),
                                                    QCoreApplication::applicationFilePath());
#else
    return nullptr;
#endif
}

QString startupCommand(const QString& nativeExecutablePath)
{
    // The quotes keep a path with spaces one argument: C:\My Apps\t.exe becomes "C:\My Apps\t.exe"
    // --autostart.
    return QLatin1Char('"') + nativeExecutablePath + QLatin1String("\" --autostart");
}

QString ownStartupCommand()
{
#if defined(TICKORA_XDG_AUTOSTART)
    return xdg::autostartExecLine(QCoreApplication::applicationFilePath());
#else
    return startupCommand(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
#endif
}

AutostartKind systemAutostartKind()
{
#if defined(TICKORA_XDG_AUTOSTART)
    return AutostartKind::SessionLogon;
#else
    // Also the answer where makeSystemAutostartStore() gives null, so it does not prove that a
    // store exists.
    return AutostartKind::RunKey;
#endif
}

} // namespace tickora::platform
