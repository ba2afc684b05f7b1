#include "app/run.h"
#include "core/app_constants.h"
#include "platform/platform_choice.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // On a Wayland desktop the window runs through XWayland when it can, to
    // keep its place and stay on top.
    tickora::platform::choosePlatform();
    // The command line goes to the toolkit unchanged; "--autostart", which
    // the logon entry adds, only tells a second start to stay out of sight.
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(tickora::kSettingsApplication);
    QApplication::setOrganizationName(tickora::kSettingsOrganization);
    // Ties the windows to the installed menu entry, orvi-tickora.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvi-tickora"));
    return tickora::app::run(application);
}
