#pragma once

#include <QObject>
#include <memory>

namespace tickora::platform {

// What the system says about sleep and the network, where it can say it:
// the machine has woken from sleep (logind's PrepareForSleep on Linux, the
// power broadcast on Windows) and the network has become reachable again
// (QNetworkInformation, where a backend exists). Each source is optional;
// without any, the signals simply never come.
class SystemEvents : public QObject {
    Q_OBJECT
public:
    explicit SystemEvents(QObject* parent = nullptr);
    ~SystemEvents() override;

    // Starts listening. Reaching the system bus and loading a network
    // backend take a while, so the owner calls this once its first frame
    // is on screen.
    void watch();

    bool watchesSleep() const { return m_watchesSleep; }
    bool watchesNetwork() const { return m_watchesNetwork; }

signals:
    void resumed();
    void networkReachable();

private slots:
    void prepareForSleep(bool goingToSleep);

private:
    class NativeFilter;
    std::unique_ptr<NativeFilter> m_nativeFilter;
    bool m_watchesSleep = false;
    bool m_watchesNetwork = false;
    bool m_watching = false;
};

} // namespace tickora::platform
