// The live quote's costs. First, with a clock stepped from one wake-up to
// the next, how often the refresher wakes and how many requests it sends
// over a night, a weekend and a trading day (the feed timers' own five-
// minute ticks are listed beside them). Then, with Google Benchmark,
// applying a refreshed quote against applying a search's quote reply, both
// from the reply's bytes to the labels.
#include "company/company.h"
#include "company/company_catalog.h"
#include "core/app_constants.h"
#include "core/json_reader.h"
#include "market/quote.h"
#include "market/quote_refresher.h"
#include "market/quote_session.h"
#include "market/service_client.h"
#include "run_limit.h"
#include "shell/quote/quote_panel.h"
#include "shell/watchlist/watchlist_controller.h"
#include "shell/watchlist/watchlist_panel.h"
#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"
#include "watchlist/watchlist_quotes.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tickora;

namespace {

QDateTime tokyo(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(9 * 3600));
}

struct Simulated {
    int wakeUps = 0;
    int clockReads = 0;
    int refreshes = 0;
    int feedTicks = 0;
};

// Steps the clock through [from, to): at every interval tick while it
// refreshes, and at every wake-up its timers would give, a far wait's
// coarse timer taken at its worst (half a second early).
Simulated simulate(const QDateTime& from, const QDateTime& to, int intervalSeconds)
{
    market::ServiceClient client;
    market::QuoteSession session(client);
    QDateTime now = from;
    Simulated out;
    market::QuoteRefresher refresher(session, [&now, &out] {
        ++out.clockReads;
        return now;
    });
    refresher.setIntervalMs(intervalSeconds * 1000);
    refresher.recheck();
    while (now < to) {
        const QDateTime change = refresher.nextWakeUp();
        const qint64 wait = now.msecsTo(change);
        QDateTime next = change;
        if (wait > market::QuoteRefresher::kPreciseWaitMs)
            next = change.addMSecs(-market::QuoteRefresher::kPreciseWaitMs / 2 - 500);
        if (refresher.isRefreshing()) {
            const QDateTime tick = now.addSecs(intervalSeconds);
            if (tick < next) {
                now = tick;
                ++out.refreshes;
                continue;
            }
        }
        if (next >= to)
            break;
        now = next;
        ++out.wakeUps;
        refresher.recheck();
    }
    out.feedTicks = int(from.secsTo(to) / 300) * 2; // both feeds, every five minutes
    return out;
}

void printSimulations()
{
    std::printf("%-34s %8s %11s %10s %16s\n", "simulated stretch", "wake-ups", "clock reads",
                "refreshes", "feed-timer ticks");
    const auto row = [](const char* name, const QDateTime& from, const QDateTime& to) {
        const Simulated s = simulate(from, to, 60);
        std::printf("%-34s %8d %11d %10d %16d\n", name, s.wakeUps, s.clockReads, s.refreshes,
                    s.feedTicks);
    };
    row("night (Wed 15:30 - Thu 09:00)", tokyo(2026, 12, 16, 15, 30), tokyo(2026, 12, 17, 9, 0));
    row("weekend (Fri 15:30 - Mon 09:00)", tokyo(2026, 12, 18, 15, 30), tokyo(2026, 12, 21, 9, 0));
    row("trading day (Wed 09:00 - 15:30)", tokyo(2026, 12, 16, 9, 0), tokyo(2026, 12, 16, 15, 30));
    row("whole day (Wed 00:00 - Thu 00:00)", tokyo(2026, 12, 16, 0, 0), tokyo(2026, 12, 17, 0, 0));
    std::fflush(stdout);
}

const QByteArray kReply = R"({"price": 2358, "prev": 2374.5, "updatedAt": "2026-12-16 10:00"})";

market::QuoteDisplay readReply()
{
    const core::JsonRead read = core::readJson(kReply);
    const market::QuoteResult quote = market::readQuote(*read.value);
    return market::quoteDisplay(*quote.reading);
}

void BM_ApplySearchReply(benchmark::State& state)
{
    shell::QuotePanel panel;
    company::Company c;
    c.code = QStringLiteral("7203");
    for (auto _ : state) {
        panel.showCompany(c); // what a search resets before its reply
        panel.showQuote(readReply());
    }
}
BENCHMARK(BM_ApplySearchReply)->Unit(benchmark::kMicrosecond);

void BM_ApplyRefreshReply(benchmark::State& state)
{
    shell::QuotePanel panel;
    for (auto _ : state)
        panel.showRefreshedQuote(readReply());
}
BENCHMARK(BM_ApplyRefreshReply)->Unit(benchmark::kMicrosecond);

// Twenty searches' reply handling against one refresh of a twenty-row
// watchlist, each row read from its reply's bytes.
void BM_HandleTwentySearchReplies(benchmark::State& state)
{
    shell::QuotePanel panel;
    company::Company c;
    c.code = QStringLiteral("7203");
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            panel.showCompany(c);
            panel.showQuote(readReply());
        }
    }
}
BENCHMARK(BM_HandleTwentySearchReplies)->Unit(benchmark::kMicrosecond);

void BM_RefreshTwentyWatchlistRows(benchmark::State& state)
{
    shell::WatchlistPanel panel;
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < 20; ++i)
        rows << qMakePair(QString::number(1000 + i), QStringLiteral("会社%1").arg(i));
    panel.setCompanies(rows);
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const core::JsonRead read = core::readJson(kReply);
            const market::QuoteResult quote = market::readQuote(*read.value);
            panel.showQuote(rows[i].first, *quote.reading);
        }
    }
}
BENCHMARK(BM_RefreshTwentyWatchlistRows)->Unit(benchmark::kMicrosecond);

// Twenty rows through the real watchlist controller, each from its reply's
// bytes to the panel: with a holding on every row (the second line and the
// summary are worked out again at every reply) against plain rows.
struct Rows {
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<market::ServiceClient> client;
    std::unique_ptr<watchlist::Watchlist> list;
    std::unique_ptr<watchlist::PriceAlerts> levels;
    std::unique_ptr<watchlist::Holdings> holdings;
    std::unique_ptr<watchlist::WatchlistQuotes> quotes;
    std::unique_ptr<company::CompanyCatalog> companies;
    std::unique_ptr<shell::WatchlistPanel> panel;
    std::unique_ptr<shell::WatchlistController> controller;
    QStringList codes;

    explicit Rows(bool held)
    {
        settings = std::make_unique<QSettings>(dir.filePath("bench.ini"), QSettings::IniFormat);
        client = std::make_unique<market::ServiceClient>();
        list = std::make_unique<watchlist::Watchlist>(*settings);
        levels = std::make_unique<watchlist::PriceAlerts>(*settings);
        holdings = std::make_unique<watchlist::Holdings>(*settings);
        quotes = std::make_unique<watchlist::WatchlistQuotes>(
            *client, *list, [](const QString& code) { return code + ".T"; });
        companies = std::make_unique<company::CompanyCatalog>(
            QCoreApplication::applicationDirPath() + "/data/companies.json");
        panel = std::make_unique<shell::WatchlistPanel>();
        controller = std::make_unique<shell::WatchlistController>(*list, *levels, *holdings,
                                                                  *quotes, *companies, *panel);
        for (int i = 0; i < 20; ++i) {
            codes << QString::number(1301 + i);
            list->add(codes.last());
            if (held)
                holdings->set(codes.last(), {100 * (i + 1), 123456 + i});
        }
    }

    // Every row's reply, then the end of the batch, when the summary is
    // worked out (`summed`), as the real refresh ends.
    void refresh(bool summed = true)
    {
        for (const QString& code : codes) {
            const core::JsonRead read = core::readJson(kReply);
            const market::QuoteResult quote = market::readQuote(*read.value);
            emit quotes->quoteArrived(code, *quote.reading);
        }
        if (summed)
            emit quotes->allDone();
    }
};

void BM_RefreshTwentyPlainRowsThroughTheController(benchmark::State& state)
{
    Rows rows(false);
    for (auto _ : state)
        rows.refresh();
}
BENCHMARK(BM_RefreshTwentyPlainRowsThroughTheController)->Unit(benchmark::kMicrosecond);

void BM_RefreshTwentyHeldRowsThroughTheController(benchmark::State& state)
{
    Rows rows(true);
    for (auto _ : state)
        rows.refresh();
}
BENCHMARK(BM_RefreshTwentyHeldRowsThroughTheController)->Unit(benchmark::kMicrosecond);

// The same without the summary at the end: what the sums cost on their own.
void BM_RefreshTwentyHeldRowsNotSummed(benchmark::State& state)
{
    Rows rows(true);
    for (auto _ : state)
        rows.refresh(false);
}
BENCHMARK(BM_RefreshTwentyHeldRowsNotSummed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const tickora::bench::RunLimit limit(std::chrono::minutes(5), "bench_live");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    printSimulations();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
