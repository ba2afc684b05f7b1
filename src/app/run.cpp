#include "app/run.h"

#include "app/translations.h"
#include "platform/single_instance.h"
#include "shell/tray/app_icon.h"
#include "shell/window/tickora_window.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include "platform/win/running_mutex.h"
#endif

namespace tickora::app {

int run(QApplication& application, const Options& options,
        const std::function<void(Application&)>& started)
{
#ifdef Q_OS_WIN
    // Tells the installer and the uninstaller that a widget runs, until the
    // process ends.
    const platform::win::RunningMutex running;
#endif
    installQtTranslations(application);

    // One widget per user: a second start hands its arguments to the first
    // and ends, before it reads or writes any settings.
    platform::SingleInstance instance(platform::SingleInstance::settingsFolder());
    if (instance.claim(QCoreApplication::arguments().mid(1)) ==
        platform::SingleInstance::Claim::HandedOver)
        return 0;

    Application program(options);
    QObject::connect(&instance, &platform::SingleInstance::anotherStart, &program,
                     &Application::anotherStart);
    // On X11 every window is handed the pixels of every size of its icon as
    // it is created, so an icon set before the window shows is read,
    // converted and sent before the first frame (some 15 ms); set after it,
    // the window and all later ones get it without delaying anything.
    QObject::connect(program.window(), &shell::TickoraWindow::firstFrameShown, &application,
                     [] { QApplication::setWindowIcon(shell::appIcon()); });
    if (started)
        started(program);
    program.show();
    return application.exec();
}

} // namespace tickora::app
