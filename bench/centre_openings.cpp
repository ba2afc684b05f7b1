// Opens and closes each centre many times through the real window, with the
// news centre answered by a loopback server, and reports the window's
// number of children and the resident memory after the first opening and
// at the end. Usage: centre_openings [count [warm-up]]  (defaults 1000 and
// a tenth of the count): memory is judged from the state after the warm-up
// openings, once the font, glyph and style caches have filled.
#include "alerts/feed_poller.h"
#include "app/application.h"
#include "http_server.h"
#include "market/quote_session.h"
#include "run_limit.h"
#include "shell/centres/centre_controller.h"
#include "shell/quote/quote_panel.h"
#include "shell/tray/tray_controller.h"
#include "shell/window/edge_tab.h"
#include "shell/window/header_bar.h"
#include "shell/window/tickora_window.h"
#include "shell/window/window_placement.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const tickora::bench::RunLimit limit(std::chrono::minutes(15), "centre_openings");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    // The read marking of every opening goes to settings of its own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    const int count = std::max(1, argc > 1 ? std::atoi(argv[1]) : 1000);
    const int warmUp = std::clamp(argc > 2 ? std::atoi(argv[2]) : count / 10, 1, count);

    QByteArray items;
    for (int i = 0; i < 50; ++i)
        items += (i ? "," : "") + QByteArray("{\"id\": \"n") + QByteArray::number(i) +
                 "\", \"type\": \"update\", \"title\": \"News\", \"body\": \"Body\", \"url\": "
                 "\"https://x.example\"}";
    tickora::httpd::HttpServer server;
    server.setHandler(
        [&items](const tickora::httpd::HttpRequest&, tickora::httpd::HttpResponder& r) {
            r.respond(200, "{\"items\": [" + items + "]}");
        });
    server.listen();
    qputenv("TICKORA_SERVICE_ORIGIN", server.baseUrl().toString().toUtf8());

    tickora::app::Options options;
    options.startPolling = false;
    options.systemTrayAvailable = [] { return false; };
    tickora::app::Application window(options);
    QList<tickora::market::IrItem> irItems;
    for (int i = 0; i < 30; ++i) {
        tickora::market::IrItem item;
        item.id = QString::number(i);
        item.title = QStringLiteral("業績予想の修正");
        irItems << item;
    }
    window.feeds()->applyIrItems({}); // the first list is the baseline
    window.feeds()->applyIrItems(irItems);
    // Each dialog closes itself once the news has arrived (or at once for IR).
    QObject::connect(
        window.centres(), &tickora::shell::CentreController::centreOpened, [](QDialog* dialog) {
            auto* poll = new QTimer(dialog);
            QObject::connect(poll, &QTimer::timeout, dialog, [dialog] {
                if (!dialog->findChildren<QWidget*>(QStringLiteral("centreNote")).isEmpty() &&
                    dialog->windowTitle().endsWith(QStringLiteral("NEWS")) &&
                    dialog->findChildren<QWidget*>(QStringLiteral("centreCard")).isEmpty())
                    return; // still loading
                dialog->accept();
            });
            poll->start(0);
        });

    const int childrenAtStart = int(window.window()->findChildren<QObject*>().size());
    long firstRss = 0;
    long warmRss = 0; // after the warm-up openings
    for (int i = 0; i < count; ++i) {
        window.centres()->openIrCentre();
        window.centres()->openNewsCentre();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i == 0)
            firstRss = residentKiB();
        if (i + 1 == warmUp)
            warmRss = residentKiB();
        if ((i + 1) % 100 == 0)
            std::printf("after %d: %ld KiB\n", i + 1, residentKiB());
    }
    const long lastRss = residentKiB();
    const int childrenAtEnd = int(window.window()->findChildren<QObject*>().size());
    std::printf(
        "openings of each centre: %d\nchildren of the window: %d at start, %d at the end\n"
        "resident memory: %ld KiB after the first opening, %ld KiB after the last (%+ld KiB)\n",
        count, childrenAtStart, childrenAtEnd, firstRss, lastRss, lastRss - firstRss);
    std::printf("after warm-up (%d openings): %ld KiB, at the end %+ld KiB from there\n", warmUp,
                warmRss, lastRss - warmRss);
    return childrenAtEnd == childrenAtStart && lastRss - warmRss <= 2048 ? 0 : 1;
}
