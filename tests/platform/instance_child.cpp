// The program as tst_single_instance starts it, twice or more over one
// settings folder: offscreen, without a tray, polling nothing. It runs
// through the program's own start (app::run) and says on standard output
// what happens: "FIRST" once it is the one instance, "VISIBLE 0/1"
// whenever its window hides or shows. A start handed over prints nothing
// and ends with 0.
// With TICKORA_CHILD_HIDE=1 the first hides its window right after start,
// as if it had been hidden to the tray; with TICKORA_CHILD_ADD=<code> it
// adds that code to the watchlist.
#include "app/run.h"
#include "core/app_constants.h"
#include "shell/window/tickora_window.h"
#include "watchlist/watchlist.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

using namespace tickora;

namespace {

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(kSettingsApplication);
    QApplication::setOrganizationName(kSettingsOrganization);
    app::Options options;
    options.startPolling = false;
    options.systemTrayAvailable = [] { return false; };
    return app::run(application, options, [](app::Application& program) {
        say("FIRST");
        const QByteArray add = qgetenv("TICKORA_CHILD_ADD");
        if (!add.isEmpty())
            program.watchlist()->add(QString::fromUtf8(add));
        // Watches the window from the outside, as a person would.
        auto* watch = new QTimer(&program);
        QObject::connect(watch, &QTimer::timeout, &program, [&program, shown = -1]() mutable {
            const int now = program.window()->isVisible() ? 1 : 0;
            if (now != shown)
                say("VISIBLE " + QByteArray::number(now));
            shown = now;
        });
        watch->start(20);
        if (qEnvironmentVariableIntValue("TICKORA_CHILD_HIDE") == 1)
            QTimer::singleShot(0, program.window(), [&program] { program.window()->hide(); });
    });
}
