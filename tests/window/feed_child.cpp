// A child process for the restart test: the real window with a pretended
// tray, polling the IR feed every 100 ms and printing every balloon it
// shows as one line on stdout. With the argument --die-on-balloon it kills
// itself with SIGKILL the moment it shows its first balloon, before its
// event loop runs again.
#include "alerts/feed_poller.h"
#include "app/application.h"
#include "core/app_constants.h"
#include "market/quote_session.h"
#include "shell/quote/quote_panel.h"
#include "shell/tray/notifier.h"
#include "shell/tray/tray_controller.h"
#include "shell/window/edge_tab.h"
#include "shell/window/header_bar.h"
#include "shell/window/tickora_window.h"
#include "shell/window/window_placement.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char* argv[])
{
    const bool dieOnBalloon = argc > 1 && std::strcmp(argv[1], "--die-on-balloon") == 0;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(tickora::kSettingsApplication);
    QApplication::setOrganizationName(tickora::kSettingsOrganization);

    tickora::app::Options options;
    options.systemTrayAvailable = [] { return true; };
    options.startPolling = false;
    tickora::app::Application window(options);
    QObject::connect(window.notifier(), &tickora::shell::Notifier::balloonShown,
                     [dieOnBalloon](const tickora::shell::Balloon& balloon) {
                         std::printf("BALLOON %s\n",
                                     balloon.text.toUtf8().replace('\n', ' ').constData());
                         std::fflush(stdout);
                         if (dieOnBalloon) {
#ifdef Q_OS_WIN
                             ::TerminateProcess(::GetCurrentProcess(), 9);
#else
                             std::raise(SIGKILL);
#endif
                         }
                     });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window.feeds(), &tickora::alerts::FeedPoller::pollIr);
    poll.start(100);
    return app.exec();
}
