// The feed work done on the GUI thread per poll and at start-up.
//
// Each measured path has its baseline in the same run: parsing the reply
// alone, building the stored text alone, parsing the stored texts alone;
// the streamed IR apply also has the apply through the whole parsed reply.
#include "alerts/feed_rules.h"
#include "alerts/id_set_store.h"
#include "core/json_reader.h"
#include "market/ir_item.h"
#include "market/ir_reply.h"
#include "market/news_item.h"
#include "run_limit.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Linked with benchmark_main, so the bound is armed before main runs.
const tickora::bench::RunLimit kLimit(std::chrono::minutes(5), "bench_alerts");
} // namespace

using namespace tickora::alerts;
using namespace tickora::market;
using tickora::core::Json;
using tickora::core::readJson;

namespace {

QByteArray newsReply(int count, int firstId = 0)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        const int n = firstId + i;
        items.push_back(
            {{"id", "notice-" + std::to_string(n)},
             {"title", "本日の一押し銘柄 " + std::to_string(n)},
             {"body", "トヨタ自動車の決算を受けて、自動車セクター全体の見通しを解説します。"},
             {"url", "https://example.invalid/news/" + std::to_string(n)},
             {"priority", n % 7 ? "normal" : "high"},
             {"type", n % 10 ? "daily_pick" : "important_ir"},
             {"published_at", "2024-05-10 15:00"}});
    }
    return QByteArray::fromStdString(Json{{"ok", true}, {"items", items}}.dump());
}

QByteArray irReply(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back({{"code", std::to_string(1300 + i % 8000) + ".T"},
                         {"title", "2024年3月期 決算短信〔日本基準〕(連結) " + std::to_string(i)},
                         {"summary", "営業利益は前年同期比12.3%増、通期予想を上方修正。"},
                         {"link", "https://example.invalid/ir/" + std::to_string(i)},
                         {"importance_score", 85 + i % 15},
                         {"published_at", "2024-05-10 15:00"}});
    }
    return QByteArray::fromStdString(Json{{"ok", true}, {"items", items}}.dump());
}

IdSet idSet(int count, const QString& prefix)
{
    IdSet ids;
    for (int i = 0; i < count; ++i)
        ids.insert(prefix + QStringLiteral("|決算短信 %1|2024-05-10 15:00|https://x/%1").arg(i));
    return ids;
}

// A settings file in its own directory for the length of one benchmark.
struct SettingsFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    std::unique_ptr<QSettings> settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
};

void BM_ParseNewsReply(benchmark::State& state)
{
    const QByteArray bytes = newsReply(50);
    for (auto _ : state)
        benchmark::DoNotOptimize(readJson(bytes));
}
BENCHMARK(BM_ParseNewsReply);

// A poll with nothing new: parse, build the list, compare with seen.
void BM_ApplyNewsReply(benchmark::State& state)
{
    SettingsFile file;
    IdSetStore store(*file.settings);
    const QByteArray bytes = newsReply(50);
    applyNewsItems(buildNewsList(*readJson(bytes).value), store);
    for (auto _ : state) {
        const QList<NewsItem> list = buildNewsList(*readJson(bytes).value);
        benchmark::DoNotOptimize(applyNewsItems(list, store));
    }
}
BENCHMARK(BM_ApplyNewsReply);

// A poll with one new notice: the seen set (500 stored) is written and
// flushed to disk.
void BM_ApplyNewsReplyOneNew(benchmark::State& state)
{
    SettingsFile file;
    IdSetStore store(*file.settings);
    store.seenNewsIds = idSet(499, QStringLiteral("old"));
    store.newsBaselineInitialized = true;
    int first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray bytes = newsReply(50, ++first + 50);
        state.ResumeTiming();
        const QList<NewsItem> list = buildNewsList(*readJson(bytes).value);
        benchmark::DoNotOptimize(applyNewsItems(list, store));
    }
}
BENCHMARK(BM_ApplyNewsReplyOneNew)->Unit(benchmark::kMicrosecond);

void BM_ParseIrReply10k(benchmark::State& state)
{
    const QByteArray bytes = irReply(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(readJson(bytes));
}
BENCHMARK(BM_ParseIrReply10k)->Unit(benchmark::kMillisecond);

// A large IR reply after the baseline, the way the poller applies it: read
// the list item by item as the text streams past, find nothing new, count
// the unread.
void BM_ApplyIrReply10k(benchmark::State& state)
{
    SettingsFile file;
    IdSetStore store(*file.settings);
    const QByteArray bytes = irReply(10000);
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    applyIrItems(readIrReply(text, false).items, store);
    for (auto _ : state) {
        const QList<IrItem> items = readIrReply(text, false).items;
        benchmark::DoNotOptimize(applyIrItems(items, store));
        benchmark::DoNotOptimize(unreadIrCount(items, store.readIrIds));
    }
}
BENCHMARK(BM_ApplyIrReply10k)->Unit(benchmark::kMillisecond);

// The same through the whole reply as one value: parse, check the
// envelope, walk it and normalise, then apply and count.
void BM_ApplyIrReply10kDom(benchmark::State& state)
{
    SettingsFile file;
    IdSetStore store(*file.settings);
    const QByteArray bytes = irReply(10000);
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    applyIrItems(readIrReplyWhole(text, false).items, store);
    for (auto _ : state) {
        const QList<IrItem> items = readIrReplyWhole(text, false).items;
        benchmark::DoNotOptimize(applyIrItems(items, store));
        benchmark::DoNotOptimize(unreadIrCount(items, store.readIrIds));
    }
}
BENCHMARK(BM_ApplyIrReply10kDom)->Unit(benchmark::kMillisecond);

// The streamed read alone, for the part of the apply it takes.
void BM_ReadIrReply10k(benchmark::State& state)
{
    const QByteArray bytes = irReply(10000);
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(readIrReply(text, false));
}
BENCHMARK(BM_ReadIrReply10k)->Unit(benchmark::kMillisecond);

void BM_IdSetText500(benchmark::State& state)
{
    const IdSet ids = idSet(1000, QStringLiteral("7203.T"));
    for (auto _ : state)
        benchmark::DoNotOptimize(IdSetStore::idSetText(ids, 500));
}
BENCHMARK(BM_IdSetText500)->Unit(benchmark::kMicrosecond);

// One write of a capped set, flushed to disk.
void BM_SaveIdSet500(benchmark::State& state)
{
    SettingsFile file;
    IdSetStore store(*file.settings);
    const IdSet ids = idSet(1000, QStringLiteral("7203.T"));
    for (auto _ : state)
        store.saveIdSet(kKeyIrSeen, ids);
}
BENCHMARK(BM_SaveIdSet500)->Unit(benchmark::kMicrosecond);

void fillSixKeys(IdSetStore& store)
{
    store.saveBaselineFlag(kKeyIrBaseline);
    store.saveBaselineFlag(kKeyNewsBaseline);
    store.saveIdSet(kKeyIrSeen, idSet(500, QStringLiteral("seen")));
    store.saveIdSet(kKeyIrRead, idSet(500, QStringLiteral("read")));
    store.saveNewsIdSet(kKeyNewsSeen, idSet(500, QStringLiteral("nseen")));
    store.saveNewsIdSet(kKeyNewsRead, idSet(500, QStringLiteral("nread")));
}

void BM_ParseSixStoredSets(benchmark::State& state)
{
    SettingsFile file;
    IdSetStore store(*file.settings);
    fillSixKeys(store);
    QList<QByteArray> texts;
    for (const QString& key : {kKeyIrSeen, kKeyIrRead, kKeyNewsSeen, kKeyNewsRead})
        texts.append(file.settings->value(key).toString().toUtf8());
    for (auto _ : state) {
        for (const QByteArray& text : texts)
            benchmark::DoNotOptimize(readJson(text));
    }
}
BENCHMARK(BM_ParseSixStoredSets)->Unit(benchmark::kMicrosecond);

// Start-up: open the settings file afresh and load all six members.
void BM_LoadAllSix(benchmark::State& state)
{
    SettingsFile file;
    {
        IdSetStore store(*file.settings);
        fillSixKeys(store);
    }
    file.settings.reset();
    for (auto _ : state) {
        QSettings settings(file.path, QSettings::IniFormat);
        IdSetStore store(settings);
        store.load();
        benchmark::DoNotOptimize(store.readNewsIds.size());
    }
}
BENCHMARK(BM_LoadAllSix)->Unit(benchmark::kMicrosecond);

} // namespace
