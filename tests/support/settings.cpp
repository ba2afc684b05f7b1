#include "settings.h"

#include "core/app_constants.h"

#include <QSettings>

namespace tickora::test {

void useSettingsIn(const QString& directory)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory);
    // The user's configuration folder holds the autostart entry on the
    // freedesktop systems; a test writes its own.
    qputenv("XDG_CONFIG_HOME", directory.toUtf8());
}

void clearStoredSettings()
{
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    settings.clear();
    settings.sync();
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
