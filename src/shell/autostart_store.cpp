/*
 * Chooses the autostart store for the platform, null outside Windows, and builds the command that
 * starts this program at logon, its path in quotes so that spaces do not split it.
 */
#include "shell/autostart_store.h"

#include <QCoreApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include "shell/win/registry_autostart_store.h"
#endif

namespace tickora::shell {

std::unique_ptr<AutostartStore> makeSystemAutostartStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<win::RegistryAutostartStore>();
#else
    return nullptr;
#endif
}

QString startupCommand(const QString& nativeExecutablePath)
{
    return QLatin1Char('"') + nativeExecutablePath + QLatin1String("\" --autostart");
}

QString ownStartupCommand()
{
    return startupCommand(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

} // namespace tickora::shell
