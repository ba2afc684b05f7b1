// Starts, shows one window and ends right after its first paint. Timed as a
// whole process, "bare" (an empty QWidget) is the baseline for "window";
// "bare-tool" is the same empty widget with the window's own flags (a
// frameless tool window on top), which some window systems make faster.
#include "app/application.h"
#include "core/app_constants.h"
#include "run_limit.h"
#include "shell/window/tickora_window.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The figure is start to first frame: the process ends as soon as
        // the frame is painted, without tearing down what it built, which
        // a real start never does either.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    const tickora::bench::RunLimit limit(std::chrono::seconds(20), "startup_probe");
    const bool tool = argc > 1 && std::strcmp(argv[1], "bare-tool") == 0;
    const bool bare = tool || (argc > 1 && std::strcmp(argv[1], "bare") == 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(tickora::kSettingsApplication);
    QApplication::setOrganizationName(tickora::kSettingsOrganization);

    std::unique_ptr<QWidget> bareWindow;
    std::unique_ptr<tickora::app::Application> program;
    QWidget* window = nullptr;
    if (bare) {
        bareWindow = std::make_unique<QWidget>();
        if (tool)
            bareWindow->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool |
                                       Qt::WindowStaysOnTopHint);
        window = bareWindow.get();
    } else {
        program = std::make_unique<tickora::app::Application>();
        window = program->window();
    }
    QuitAfterFirstPaint quitter;
    window->installEventFilter(&quitter);
    window->show();
    return app.exec();
}
