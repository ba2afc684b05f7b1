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
    for (int size : {16, 24, 32, 48, 64, 128, 256})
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
    QApplication::setApplicationName(tickora::kAppName);
    QApplication::setOrganizationName(tickora::kAppOrg);
    // Ties the windows to the installed menu entry, orvi-tickora.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvi-tickora"));
    QApplication::setWindowIcon(applicationIcon());

    tickora::shell::TickoraWindow window;
    window.show();
    return app.exec();
}
