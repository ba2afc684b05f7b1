#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusPendingCallWatcher;

namespace tickora::platform::xdg {

// The "color-scheme" setting of the XDG desktop portal's Settings
// interface (namespace org.freedesktop.appearance): 1 when the user
// prefers dark, 0 for no preference, 2 when they prefer light.
inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
inline const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Asks the portal on `bus` once and follows its changes; SystemTheme's
// source on the freedesktop systems.
class PortalColorScheme : public QObject {
    Q_OBJECT
public:
    PortalColorScheme(const QDBusConnection& bus, QObject* parent);

    // Follows SettingChanged from the portal, then asks for the value:
    // ReadOne, or Read where the portal is too old to know ReadOne. Never
    // waits for the portal.
    void start();

signals:
    // Each answer: the value read, then each change. Only a value of type
    // uint32 and 1 is dark; a portal that is missing or fails leaves the
    // answer unsaid.
    void answered(bool dark);

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void readFinished(QDBusPendingCallWatcher* watcher, const QString& method);

    QDBusConnection m_bus;
    // The read in flight; dropped when a change comes first, since the
    // change is newer than any answer still on its way.
    QPointer<QDBusPendingCallWatcher> m_pendingRead;
};

} // namespace tickora::platform::xdg
