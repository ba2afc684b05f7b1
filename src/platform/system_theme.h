#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tickora::platform {

// What the desktop prefers, light or dark, and when that changes.
//
// On the freedesktop systems the XDG desktop portal says it (the
// "color-scheme" setting of org.freedesktop.appearance, read once without
// waiting for the answer, then followed through SettingChanged); on
// Windows the AppsUseLightTheme value of the user's Personalize key, read
// again whenever Windows broadcasts a settings change. Elsewhere, and
// whenever nothing answers, the answer is light.
class SystemTheme : public QObject {
    Q_OBJECT
public:
    explicit SystemTheme(QObject* parent = nullptr);
    // The same over the D-Bus connection of that name (as QDBusConnection
    // names them) instead of the session bus; ignored where the desktop is
    // not asked over D-Bus.
    explicit SystemTheme(const QString& busConnectionName, QObject* parent = nullptr);
    ~SystemTheme() override;

    // Starts listening (asks once, then follows changes). Cheap to
    // construct; call start() after the first frame. Later calls do
    // nothing.
    void start();

    // What to take until the desktop answers (what it said last time);
    // signals nothing. A different answer then signals.
    void assume(bool dark);

    // False until known (or assumed), and when nothing says.
    bool prefersDark() const { return m_prefersDark; }

signals:
    // Only when the answer changes.
    void prefersDarkChanged(bool dark);

private:
    void setPrefersDark(bool dark);

    class NativeFilter;
    std::unique_ptr<NativeFilter> m_nativeFilter;
    QString m_busConnectionName;
    bool m_prefersDark = false;
    bool m_started = false;
};

} // namespace tickora::platform
