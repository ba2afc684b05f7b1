#include "core/app_constants.h"
#include "shell/tickora_window.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>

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

// Gives the application its icon right after the first frame. On X11 every
// window is handed the pixels of every size of its icon as it is created,
// so an icon set before the window is shown is read, converted and sent
// before the first frame (some 15 ms); afterwards the window and all later
// ones get it without delaying anything.
class IconAfterFirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            qApp->removeEventFilter(this);
            // A zero timer started now runs once the frame is on screen.
            QTimer::singleShot(0, this, [] { QApplication::setWindowIcon(applicationIcon()); });
        }
        return QObject::eventFilter(watched, event);
    }
};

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
    IconAfterFirstFrame icon;
    app.installEventFilter(&icon);

    tickora::shell::TickoraWindow window;
    window.show();
    return app.exec();
}
