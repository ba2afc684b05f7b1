/*
 * Turns native wake-up and reachability notices into two Qt signals. Nothing is hooked up until
 * watch() runs; it tries the sleep source chosen at compile time, then the network backend, and
 * records separately whether each was obtained. On Windows a native event filter emits resumed()
 * directly, while over D-Bus the notice passes through prepareForSleep().
 */
#include "platform/system_events.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <windows.h>
#elif defined(TICKORA_HAVE_DBUS)
#include <QDBusConnection>
#endif

namespace tickora::platform {

#ifdef Q_OS_WIN
// Windows tells every top-level window about a resume with a power
// broadcast.
class SystemEvents::NativeFilter : public QAbstractNativeEventFilter {
public:
    explicit NativeFilter(SystemEvents& owner) : m_owner(owner) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        // The message is an untyped pointer, so its type is tested before the cast.
        if (type == "windows_generic_MSG") {
            const MSG* msg = static_cast<const MSG*>(message);
            if (msg->message == WM_POWERBROADCAST && msg->wParam == PBT_APMRESUMEAUTOMATIC)
                emit m_owner.resumed();
        }
        // False lets the message travel on to its window; the filter only listens.
        return false;
    }

private:
    SystemEvents& m_owner;
};
#else
// The unique_ptr member needs a complete type where the destructor is compiled, hence an empty
// class here.
class SystemEvents::NativeFilter {};
#endif

SystemEvents::SystemEvents(QObject* parent) : QObject(parent) {}

void SystemEvents::watch()
{
    if (m_watching)
        return;
    m_watching = true;
#ifdef Q_OS_WIN
    m_nativeFilter = std::make_unique<NativeFilter>(*this);
    // The application does not take ownership of the filter, so the destructor removes it again.
    QCoreApplication::instance()->installNativeEventFilter(m_nativeFilter.get());
    m_watchesSleep = true;
#elif defined(TICKORA_HAVE_DBUS)
    // logind announces sleep and wake-up on the system bus; there may be
    // no such bus (a container, a test run), and then no signal comes.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        m_watchesSleep = bus.connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepareForSleep(bool)));
    }
#endif
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            m_watchesNetwork = true;
            connect(info, &QNetworkInformation::reachabilityChanged, this,
                    [this](QNetworkInformation::Reachability reachability) {
                        // Only a change to Online counts: being online already when watch() runs
                        // emits nothing.
                        if (reachability == QNetworkInformation::Reachability::Online)
                            emit networkReachable();
                    });
        }
    }
}

SystemEvents::~SystemEvents()
{
#ifdef Q_OS_WIN
    // The application object may be gone already, and then there is nothing to remove from.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && m_nativeFilter)
        app->removeNativeEventFilter(m_nativeFilter.get());
#endif
}

void SystemEvents::prepareForSleep(bool goingToSleep)
{
    // The argument is true just before sleep and false after waking.
    if (!goingToSleep)
        emit resumed();
}

} // namespace tickora::platform
