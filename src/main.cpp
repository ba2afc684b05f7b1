#include "core/app_constants.h"
#include "shell/tickora_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The command line goes to the toolkit unchanged; "--autostart", which
    // the logon entry adds, changes nothing.
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(tickora::kAppName);
    QApplication::setOrganizationName(tickora::kAppOrg);

    tickora::shell::TickoraWindow window;
    window.show();
    return app.exec();
}
