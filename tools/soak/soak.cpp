// Drives the real window in one process against the sample service for a
// long time and watches resident memory: feed ticks, searches whose quote
// and vote replies arrive out of order (a small proxy in front of the
// service delays every reply by a random time), and openings of both
// centres. Then a simulated trading day: a 20-company watchlist with both
// price levels on every row, refreshed every simulated minute while prices
// walk at random, with placeholder zeros and failed replies in between;
// every crossing must be announced exactly once and a zero never. Fails
// when a check fails or memory keeps growing after warm-up.
//
// Usage: tickora-soak [--ticks N] [--searches N] [--openings N]
//                     [--day-minutes N] [--csv FILE]
//        (defaults 10000, 2000, 1000 and the whole day, 330 minutes)
#include "alerts/feed_poller.h"
#include "app/application.h"
#include "company/company_master.h"
#include "http_server.h"
#include "market/quote_refresher.h"
#include "market/quote_session.h"
#include "sample_service.h"
#include "shell/centres/centre_controller.h"
#include "shell/quote/quote_panel.h"
#include "shell/tray/notifier.h"
#include "shell/tray/tray_controller.h"
#include "shell/watchlist/watchlist_controller.h"
#include "shell/window/edge_tab.h"
#include "shell/window/header_bar.h"
#include "shell/window/tickora_window.h"
#include "shell/window/window_placement.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <cmath>
#include <cstdio>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using tickora::app::Application;

namespace {

long residentKiB()
{
#ifdef Q_OS_WIN
    return -1; // no /proc there: the soak reports no memory figures
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
#endif
}

// Under AddressSanitizer freed memory sits in a quarantine, so resident
// memory says nothing about leaks there (LeakSanitizer does that job).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kJudgeMemory = false;
#else
constexpr bool kJudgeMemory = true;
#endif

int failures = 0;
void check(bool ok, const char* what, const QString& detail = QString())
{
    if (!ok && failures++ < 20)
        std::fprintf(stderr, "CHECK FAILED: %s %s\n", what, qPrintable(detail));
}

// Waits for a condition while the event loop runs; false on timeout.
template <typename Condition> bool waitFor(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Means of the samples' second and last quarters: after warm-up, memory
// must level off.
double growthAfterWarmUp(const QList<QPair<int, long>>& samples)
{
    const auto mean = [&](int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += samples[i].second;
        return to > from ? sum / (to - from) : 0.0;
    };
    const int n = int(samples.size());
    return mean(3 * n / 4, n) - mean(n / 4, n / 2);
}

// The prices of the trading day, and what the levels must announce. Every
// quote request of a watched symbol is answered from here: a random walk,
// now and then a placeholder 0 or a failure. The model follows each reply
// through the same level rules, independently written, in the order the
// replies go out (one request per symbol at a time, so the program sees
// them in that order too).
struct TradingDay {
    struct Row {
        QString code;
        QString name;
        double price = 0;
        double upper = 0;
        double lower = 0;
        bool upperArmed = true;
        bool lowerArmed = true;
    };
    QHash<QString, Row> bySymbol;
    QStringList expected; // balloon texts, in no particular order
    int zeros = 0;
    int failures = 0;
    int replies = 0;
    QRandomGenerator random{20261217};

    // The reply to one quote request of `symbol`.
    QPair<int, QByteArray> answer(const QString& symbol)
    {
        Row& row = bySymbol[symbol];
        ++replies;
        const quint32 roll = random.bounded(100);
        if (roll < 3) {
            ++failures;
            return {500, "{}"};
        }
        if (roll < 6) {
            ++zeros;
            return {200, "{\"price\": 0, \"prev\": 0}"};
        }
        // A step of up to ±1.2 %, in whole yen or tenths.
        row.price = std::max(
            1.0, std::round(row.price * (1.0 + (random.generateDouble() - 0.5) * 0.024) * 10) / 10);
        follow(row);
        return {200, "{\"price\": " + QByteArray::number(row.price, 'f', 1) + "}"};
    }

    void follow(Row& row)
    {
        const auto text = [&](double level, bool upward) {
            tickora::watchlist::Crossing crossing{row.code, level, row.price, upward};
            expected << tickora::watchlist::crossingText(crossing, row.name);
        };
        if (row.upperArmed && row.price >= row.upper) {
            row.upperArmed = false;
            text(row.upper, true);
        } else if (!row.upperArmed && row.price < row.upper) {
            row.upperArmed = true;
        }
        if (row.lowerArmed && row.price <= row.lower) {
            row.lowerArmed = false;
            text(row.lower, false);
        } else if (!row.lowerArmed && row.price > row.lower) {
            row.lowerArmed = true;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption ticksOption("ticks", "feed ticks", "N", "10000");
    QCommandLineOption searchesOption("searches", "searches", "N", "2000");
    QCommandLineOption openingsOption("openings", "openings of each centre", "N", "1000");
    QCommandLineOption dayOption("day-minutes", "simulated trading minutes", "N", "330");
    QCommandLineOption csvOption("csv", "write the memory samples here", "FILE");
    parser.addOptions({ticksOption, searchesOption, openingsOption, dayOption, csvOption});
    parser.process(app);
    const int ticks = parser.value(ticksOption).toInt();
    const int searches = parser.value(searchesOption).toInt();
    const int openings = parser.value(openingsOption).toInt();
    const int dayMinutes = parser.value(dayOption).toInt();

    // Settings of this run only.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    const QString masterPath = QCoreApplication::applicationDirPath() + "/data/companies.json";
    auto master = tickora::company::CompanyMaster::load(masterPath);
    if (!master || master->rows().empty()) {
        std::fprintf(stderr, "no company master at %s\n", qPrintable(masterPath));
        return 2;
    }

    // The sample service, with a clock that moves a minute per feed tick so
    // that new items keep appearing.
    tickora::sample::SampleService service(*master);
    QDateTime clock = QDateTime::currentDateTime();
    service.setClock([&clock] { return clock; });
    service.setFeedIntervalSeconds(60);
    service.listen();

    // The proxy: every request is passed on after 0-40 ms, so replies come
    // back in any order.
    QNetworkAccessManager upstream;
    tickora::httpd::HttpServer proxy;
    QRandomGenerator random(20261216);
    TradingDay day;
    proxy.setHandler(
        [&](const tickora::httpd::HttpRequest& request, tickora::httpd::HttpResponder& r) {
            tickora::httpd::HttpResponder responder = r;
            const QString symbol =
                request.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
            if (request.path == "/api/quote" && day.bySymbol.contains(symbol)) {
                const auto [status, body] = day.answer(symbol);
                QTimer::singleShot(int(random.bounded(10)), &upstream,
                                   [responder, status = status, body = body]() mutable {
                                       responder.respond(status, body);
                                   });
                return;
            }
            const QByteArray method = request.method;
            const QByteArray body = request.body;
            const QUrl target(service.baseUrl().toString() + QString::fromUtf8(request.target));
            QTimer::singleShot(
                int(random.bounded(40)), &upstream,
                [&upstream, responder, method, body, target]() mutable {
                    QNetworkRequest forward(target);
                    forward.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
                    QNetworkReply* reply =
                        method == "POST" ? upstream.post(forward, body) : upstream.get(forward);
                    QObject::connect(
                        reply, &QNetworkReply::finished, reply, [reply, responder]() mutable {
                            const int status =
                                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                            responder.respond(status ? status : 502, reply->readAll());
                            reply->deleteLater();
                        });
                });
        });
    proxy.listen();
    qputenv("TICKORA_SERVICE_ORIGIN", proxy.baseUrl().toString().toUtf8());

    // The program's clock: outside trading hours until the simulated day.
    QDateTime tokyo(QDate(2026, 12, 16), QTime(20, 0), QTimeZone(9 * 3600));
    tickora::app::Options options;
    options.startPolling = false;
    options.systemTrayAvailable = [] { return true; };
    options.companiesPath = masterPath;
    options.clock = [&tokyo] { return tokyo.toUTC(); };
    Application window(options);
    window.show();
    int balloons = 0;
    QStringList priceAlerts;
    QObject::connect(window.notifier(), &tickora::shell::Notifier::balloonShown,
                     [&balloons, &priceAlerts](const tickora::shell::Balloon& balloon) {
                         ++balloons;
                         if (balloon.title == tickora::shell::Notifier::kPriceAlertTitle)
                             priceAlerts << balloon.text;
                     });
    // Centres close themselves once they have what they show.
    QObject::connect(
        window.centres(), &tickora::shell::CentreController::centreOpened, [](QDialog* dialog) {
            auto* poll = new QTimer(dialog);
            QObject::connect(poll, &QTimer::timeout, dialog, [dialog] {
                const bool loading =
                    !dialog->findChildren<QLabel*>().isEmpty() &&
                    dialog->windowTitle().endsWith(QStringLiteral("NEWS")) &&
                    dialog->findChildren<QWidget*>(QStringLiteral("centreCard")).isEmpty() &&
                    dialog->findChild<QLabel*>(QStringLiteral("centreNote")) &&
                    dialog->findChild<QLabel*>(QStringLiteral("centreNote"))
                        ->text()
                        .endsWith(QStringLiteral("…"));
                if (!loading)
                    dialog->accept();
            });
            poll->start(1);
        });

    QList<QPair<int, long>> samples;
    int step = 0;
    const int total = ticks + searches + 2 * openings;
    const int sampleEvery = std::max(1, total / 200);
    const auto sample = [&] {
        if (++step % sampleEvery == 0)
            samples.append({step, residentKiB()});
    };

    const auto& rows = master->rows();
    // Interleave the three kinds of work so each runs against the others' state.
    int doneTicks = 0, doneSearches = 0, doneOpenings = 0;
    while (doneTicks < ticks || doneSearches < searches || doneOpenings < openings) {
        if (doneTicks < ticks) {
            clock = clock.addSecs(60);
            window.feeds()->pollIr();
            window.feeds()->pollNews();
            check(waitFor([&] {
                      return !window.feeds()->isIrPolling() && !window.feeds()->isNewsPolling();
                  }),
                  "feed tick finished");
            const QString bell = window.window()->header()->bellButton()->text();
            check(bell.startsWith(QStringLiteral("🔔")), "bell text", bell);
            ++doneTicks;
            sample();
        }
        for (int s = 0; s < 2 && doneSearches < searches; ++s) {
            // Two searches in a row: the first one's replies are overtaken.
            const QString first = rows[size_t(random.bounded(int(rows.size())))].code;
            const QString second = rows[size_t(random.bounded(int(rows.size())))].code;
            for (const QString& code : {first, second}) {
                window.window()->panel()->searchInput()->setText(code);
                QTest::keyClick(window.window()->panel()->searchInput(), Qt::Key_Return);
            }
            // Settled: the quote is handled and the summary of the company on
            // show is in (one of the overtaken search is dropped).
            const bool settled = waitFor([&] {
                const QString vote = window.window()->panel()->voteStatus()->text();
                return window.window()->panel()->searchButton()->isEnabled() && vote.isEmpty();
            });
            check(settled, "search settled",
                  window.window()->panel()->status()->text() + " / " +
                      window.window()->panel()->voteStatus()->text());
            check(window.window()->panel()->companyCode()->text() == second.toUpper(), "shown code",
                  window.window()->panel()->companyCode()->text());
            check(window.window()->panel()->status()->text() ==
                      QStringLiteral("ORIVEXから株価を取得しました。"),
                  "status", window.window()->panel()->status()->text());
            check(window.window()->panel()->price()->text() != QStringLiteral("--"), "price shown");
            if (window.window()->panel()->voteBuyButton()->isEnabled() &&
                random.bounded(4) == 0) { // now and then a vote
                QTest::mouseClick(random.bounded(2) ? window.window()->panel()->voteBuyButton()
                                                    : window.window()->panel()->voteSellButton(),
                                  Qt::LeftButton);
                check(waitFor(
                          [&] { return window.window()->panel()->voteStatus()->text().isEmpty(); }),
                      "vote settled", window.window()->panel()->voteStatus()->text());
            }
            doneSearches += 2;
            sample();
        }
        if (doneOpenings < openings) {
            window.centres()->openIrCentre();
            window.centres()->openNewsCentre();
            ++doneOpenings;
            sample();
            sample();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    check(window.window()->findChildren<QDialog*>().isEmpty(), "no dialog left");
    const int n = int(samples.size());
    const double growthKiB = growthAfterWarmUp(samples);

    // The trading day: twenty rows, both levels 2 % away on each, one
    // refresh per simulated minute of the two sessions.
    for (const auto& company : rows) {
        if (day.bySymbol.size() >= tickora::watchlist::Watchlist::kMaxCompanies)
            break;
        TradingDay::Row row;
        row.code = company.displayCode();
        row.name = company.name;
        row.price = 500 + 100 * double(day.bySymbol.size());
        row.upper = std::round(row.price * 1.02);
        row.lower = std::round(row.price * 0.98);
        window.watchlist()->add(row.code);
        window.priceAlerts()->set(row.code, row.upper, row.lower, row.price);
        day.bySymbol.insert(tickora::company::quoteSymbol(company), row);
    }
    // Settles the start-up refresh of the rows before the day begins.
    auto* rowQuotes = window.watchlistQuotes();
    check(waitFor([&] { return rowQuotes->inFlight() == 0 && rowQuotes->waiting() == 0; }),
          "rows settled");
    day.expected.clear(); // (they stood inside their levels: nothing to announce)
    priceAlerts.clear();
    QList<QPair<int, long>> daySamples;
    tokyo = QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone(9 * 3600));
    int minutes = 0;
    while (minutes < dayMinutes && tokyo.time() < QTime(15, 30)) {
        window.refresher()->recheck();
        if (window.refresher()->state() == tickora::market::MarketState::Open) {
            QSignalSpy done(rowQuotes, &tickora::watchlist::WatchlistQuotes::allDone);
            window.watchlistController()->refresh();
            check(waitFor([&] { return !done.isEmpty(); }), "minute's rows done");
            ++minutes;
            if (minutes % 5 == 0)
                daySamples.append({minutes, residentKiB()});
        }
        tokyo = tokyo.addSecs(60);
    }
    QStringList announced = priceAlerts, expected = day.expected;
    announced.sort();
    expected.sort();
    check(announced == expected, "every crossing announced once",
          QStringLiteral("%1 announced, %2 expected").arg(announced.size()).arg(expected.size()));
    for (const QString& text : qAsConst(priceAlerts))
        check(!text.contains(QStringLiteral(" 0（")), "no alert for a zero", text);
    const double dayGrowthKiB = growthAfterWarmUp(daySamples);
    if (parser.isSet(csvOption)) {
        QFile csv(parser.value(csvOption));
        if (csv.open(QIODevice::WriteOnly)) {
            csv.write("step,rss_kib\n");
            for (const auto& s : samples)
                csv.write(QByteArray::number(s.first) + "," + QByteArray::number(s.second) + "\n");
        }
    }
    std::printf("feed ticks %d, searches %d, openings of each centre %d, balloons %d\n", doneTicks,
                doneSearches, doneOpenings, balloons);
    std::printf("resident memory: first sample %ld KiB, last %ld KiB, growth after warm-up "
                "%.0f KiB\n",
                samples.isEmpty() ? 0 : samples.first().second,
                samples.isEmpty() ? 0 : samples.last().second, growthKiB);
    std::printf("trading day: %d minutes, %d row replies (%d zeros, %d failures), %d crossings "
                "announced of %d expected, memory growth after warm-up %.0f KiB\n",
                minutes, day.replies, day.zeros, day.failures, int(priceAlerts.size()),
                int(day.expected.size()), dayGrowthKiB);
    std::printf("checks failed: %d\n", failures);
    const bool memoryOk = !kJudgeMemory || ((n < 8 || growthKiB < 4096) &&
                                            (daySamples.size() < 8 || dayGrowthKiB < 4096));
    if (!memoryOk)
        std::printf("memory keeps growing after warm-up\n");
    return failures == 0 && memoryOk ? 0 : 1;
}
