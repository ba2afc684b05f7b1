#include "platform/xdg/portal_color_scheme.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace tickora::platform::xdg {

namespace {

// Read wraps the value in one more variant than ReadOne does, and some
// portals wrap it again; up to eight wrappings are taken off.
bool isDark(QVariant value)
{
    for (int depth = 0; depth < 8 && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value.metaType() == QMetaType::fromType<uint>() && value.toUInt() == 1;
}

} // namespace

PortalColorScheme::PortalColorScheme(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
}

void PortalColorScheme::start()
{
    // Following changes first, so that none made while the value is read
    // is missed.
    m_bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                  this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

void PortalColorScheme::read(const QString& method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, method);
    call << kAppearanceNamespace << kColorSchemeKey;
    m_pendingRead = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(m_pendingRead, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* watcher) { readFinished(watcher, method); });
}

void PortalColorScheme::readFinished(QDBusPendingCallWatcher* watcher, const QString& method)
{
    watcher->deleteLater();
    m_pendingRead = nullptr;

    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Portals before ReadOne know only Read.
        if (method == QLatin1String("ReadOne") &&
            reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod)) {
            read(QStringLiteral("Read"));
            return;
        }
        // No portal, or none that knows the setting: light.
        emit answered(false);
        return;
    }
    emit answered(isDark(reply.arguments().value(0)));
}

void PortalColorScheme::settingChanged(const QString& nameSpace, const QString& key,
                                       const QDBusVariant& value)
{
    if (nameSpace != kAppearanceNamespace || key != kColorSchemeKey)
        return;
    delete m_pendingRead;
    emit answered(isDark(value.variant()));
}

} // namespace tickora::platform::xdg
