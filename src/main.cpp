#include "app/application.h"
#include "core/app_constants.h"
#include "shell/tickora_window.h"

#include <QApplication>
#include <QIcon>

namespace {

// The "OV" mark at each size drawn for it, from the resources compiled into
// the executable. Only the file names are noted here: a picture is read
// when something first asks for that size.
QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {TICKORA_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/orvi-tickora-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line goes to the toolkit unchanged; "--autostart", which
    // the logon entry adds, changes nothing.
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(tickora::kSettingsApplication);
    QApplication::setOrganizationName(tickora::kSettingsOrganization);
    // Ties the windows to the installed menu entry, orvi-tickora.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvi-tickora"));
    tickora::app::Application tickora;
    // On X11 every window is handed the pixels of every size of its icon as
    // it is created, so an icon set before the window shows is read,
    // converted and sent before the first frame (some 15 ms); set after it,
    // the window and all later ones get it without delaying anything.
    QObject::connect(tickora.window(), &tickora::shell::TickoraWindow::firstFrameShown, &app,
                     [] { QApplication::setWindowIcon(applicationIcon()); });
    tickora.show();
    return app.exec();
}
