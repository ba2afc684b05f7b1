#include "platform/system_theme.h"

#ifdef Q_OS_WIN
#include "platform/win/personalize_key.h"
#include "platform/win/windows_api.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#elif defined(TICKORA_HAVE_DBUS)
#include "platform/xdg/portal_color_scheme.h"

#include <QDBusConnection>
#endif

namespace tickora::platform {

#ifdef Q_OS_WIN
// Windows tells every top-level window about a changed setting with
// WM_SETTINGCHANGE ("ImmersiveColorSet" when the colours change); reading
// the value again is cheap, so any such message does it.
class SystemTheme::NativeFilter : public QAbstractNativeEventFilter {
public:
    explicit NativeFilter(SystemTheme& owner) : m_owner(owner) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type == "windows_generic_MSG" &&
            static_cast<const MSG*>(message)->message == WM_SETTINGCHANGE)
            m_owner.setPrefersDark(win::appsUseDarkTheme());
        return false;
    }

private:
    SystemTheme& m_owner;
};
#else
class SystemTheme::NativeFilter {};
#endif

SystemTheme::SystemTheme(QObject* parent) : QObject(parent) {}

SystemTheme::SystemTheme(const QString& busConnectionName, QObject* parent)
    : QObject(parent), m_busConnectionName(busConnectionName)
{
}

SystemTheme::~SystemTheme()
{
#ifdef Q_OS_WIN
    QCoreApplication* app = QCoreApplication::instance();
    if (app && m_nativeFilter)
        app->removeNativeEventFilter(m_nativeFilter.get());
#endif
}

void SystemTheme::start()
{
    if (m_started)
        return;
    m_started = true;
#ifdef Q_OS_WIN
    setPrefersDark(win::appsUseDarkTheme());
    m_nativeFilter = std::make_unique<NativeFilter>(*this);
    QCoreApplication::instance()->installNativeEventFilter(m_nativeFilter.get());
#elif defined(TICKORA_HAVE_DBUS)
    // There may be no session bus (a plain console, a container); then
    // nothing says and the answer stays light.
    const QDBusConnection bus = m_busConnectionName.isEmpty()
                                    ? QDBusConnection::sessionBus()
                                    : QDBusConnection(m_busConnectionName);
    if (!bus.isConnected()) {
        setPrefersDark(false);
        return;
    }
    auto* portal = new xdg::PortalColorScheme(bus, this);
    connect(portal, &xdg::PortalColorScheme::answered, this, &SystemTheme::setPrefersDark);
    portal->start();
#endif
}

void SystemTheme::assume(bool dark)
{
    m_prefersDark = dark;
}

void SystemTheme::setPrefersDark(bool dark)
{
    if (dark == m_prefersDark)
        return;
    m_prefersDark = dark;
    emit prefersDarkChanged(dark);
}

} // namespace tickora::platform
