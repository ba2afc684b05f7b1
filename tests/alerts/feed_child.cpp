// A child process for the restart test: the real window with a pretended
// tray, polling the IR feed every 100 ms and printing every balloon it
// shows as one line on stdout. With the argument --die-on-balloon it kills
// itself with SIGKILL the moment it shows its first balloon, before its
// event loop runs again.
#include "core/app_constants.h"
#include "shell/tickora_window.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    const bool dieOnBalloon = argc > 1 && std::strcmp(argv[1], "--die-on-balloon") == 0;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(tickora::kAppName);
    QApplication::setOrganizationName(tickora::kAppOrg);

    tickora::TickoraWindow::Options options;
    options.systemTrayAvailable = [] { return true; };
    options.startPolling = false;
    tickora::TickoraWindow window(&app, options);
    QObject::connect(&window, &tickora::TickoraWindow::balloon_shown,
                     [dieOnBalloon](const tickora::Balloon& balloon) {
                         std::printf("BALLOON %s\n",
                                     balloon.text.toUtf8().replace('\n', ' ').constData());
                         std::fflush(stdout);
                         if (dieOnBalloon)
                             std::raise(SIGKILL);
                     });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, &tickora::TickoraWindow::fetch_important_ir);
    poll.start(100);
    return app.exec();
}
