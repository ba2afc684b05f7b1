#include "settings.h"

#include "core/app_constants.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tickora::test {

namespace {
QString& testFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void useSettingsIn(const QString& directory)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory);
    testFolder() = directory;
    // The user's configuration folder holds the autostart entry on the
    // freedesktop systems; a test writes its own.
    qputenv("XDG_CONFIG_HOME", directory.toUtf8());
    // And its data folder the day's prices.
    qputenv("XDG_DATA_HOME", (directory + QStringLiteral("/data")).toUtf8());
}

void clearStoredSettings()
{
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    settings.clear();
    settings.sync();
    // Only a test's own data folder, never the user's.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!testFolder().isEmpty() && data.startsWith(testFolder() + QLatin1Char('/')))
        QDir(data).removeRecursively();
}

QVariant storedValue(const QString& key)
{
    return QSettings(kSettingsOrganization, kSettingsApplication).value(key);
}

QString storedText(const QString& key)
{
    return storedValue(key).toString();
}

} // namespace tickora::test
