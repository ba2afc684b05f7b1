// Name and code resolution and suggestions over the shipped master, and
// loading it.
//
// Baselines in the same run: a scan that normalises every label anew for
// each query (what the rules describe literally), resolution of the texts
// that suggestions are asked for, and parsing the master's JSON without
// building anything from it. BM_SuggestWorstKeystroke reports the slowest
// of every keystroke's text, starts of codes and typos among them.
#include "company/company_master.h"
#include "company/name_match.h"
#include "core/json_reader.h"
#include "core/text.h"
#include "run_limit.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

using tickora::company::CompanyMaster;

namespace {

QString masterPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/companies.json");
}

QByteArray masterBytes()
{
    QFile file(masterPath());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(masterPath()));
    return file.readAll();
}

const CompanyMaster& master()
{
    static const CompanyMaster m = *CompanyMaster::load(masterPath());
    return m;
}

// The literal rule: every label normalised and simplified for every query.
int naiveResolve(const QString& raw)
{
    using namespace tickora::company;
    const QString value =
        tickora::core::trimWhitespace(raw.normalized(QString::NormalizationForm_KC));
    const QString q = normalize(value);
    const QString sq = simplify(value);
    qsizetype best = -1;
    int bestRow = -1;
    const auto& rows = master().rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList labels;
        if (!rows[r].name.isEmpty())
            labels << rows[r].name;
        labels << rows[r].aliases;
        for (const QString& label : labels) {
            const QString n = normalize(label);
            if (n.isEmpty())
                continue;
            const QString s = simplify(label);
            const qsizetype len = tickora::core::codePointLength(n);
            qsizetype score = -1;
            if (q == n || sq == s)
                score = 100000 + len;
            else if (n.startsWith(q) || (!sq.isEmpty() && s.startsWith(sq)))
                score = 10000 + len;
            else if (n.contains(q) || (!sq.isEmpty() && s.contains(sq)))
                score = 1000 + len;
            if (score > best) {
                best = score;
                bestRow = int(r);
            }
        }
    }
    return bestRow;
}

const char* const kQueries[] = {"トヨタ", "ｿﾆｰ", "存在しない会社", "7203"};

void BM_Resolve(benchmark::State& state)
{
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    state.SetLabel(kQueries[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(master().resolve(query).company);
}
BENCHMARK(BM_Resolve)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_NaiveScanBaseline(benchmark::State& state)
{
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    state.SetLabel(kQueries[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(naiveResolve(query));
}
BENCHMARK(BM_NaiveScanBaseline)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// What is in the field after each of the first five keystrokes: the
// beginnings of a few names in full-width and half-width kana, kanji and
// Latin letters, and of a code (which has a code's shape at four).
const char* const kTypedNames[] = {"トヨタ自動車", "ソニーグループ", "三菱商事",
                                   "ｿﾌﾄﾊﾞﾝｸ",      "nintendo",       "72035"};

QStringList typedPrefixes(int length)
{
    QStringList out;
    for (const char* name : kTypedNames)
        out << QString::fromUtf8(name).left(length);
    return out;
}

// Suggestions for every text of one length, per text; the label index is
// built beforehand, as the first keystroke of a session builds it.
void BM_Suggest(benchmark::State& state)
{
    const QStringList queries = typedPrefixes(int(state.range(0)));
    state.SetLabel(queries.join(QLatin1Char(' ')).toStdString());
    master().suggest(queries.first());
    for (auto _ : state) {
        for (const QString& query : queries)
            benchmark::DoNotOptimize(master().suggest(query));
    }
    state.counters["per_text"] =
        benchmark::Counter(double(queries.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_Suggest)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// Resolution of the same texts: what Enter costs at that point.
void BM_ResolveTyped(benchmark::State& state)
{
    const QStringList queries = typedPrefixes(int(state.range(0)));
    state.SetLabel(queries.join(QLatin1Char(' ')).toStdString());
    master().resolve(queries.first());
    for (auto _ : state) {
        for (const QString& query : queries)
            benchmark::DoNotOptimize(master().resolve(query).company);
    }
    state.counters["per_text"] =
        benchmark::Counter(double(queries.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResolveTyped)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// Every text the field holds while typing, keystroke by keystroke: each of
// the names above in full, the starts of codes, names with a typo (ダ for タ,
// ミ for ニ), a long name misspelt more than once, which soon matches
// nothing, ー, the commonest letter, names in hiragana (matched as written,
// then as katakana), one misspelt, and codes with a market's mark.
QStringList everyKeystroke()
{
    QStringList whole;
    for (const char* name : kTypedNames)
        whole << QString::fromUtf8(name);
    whole << QStringLiteral("13") << QStringLiteral("720") << QStringLiteral("トヨダ")
          << QStringLiteral("ソミー") << QStringLiteral("みずほファイナンシャルグルーブ")
          << QStringLiteral("ー") << QStringLiteral("そにーぐるーぷ") << QStringLiteral("とよだ")
          << QStringLiteral("7203.T") << QStringLiteral("東証7203");
    QStringList out;
    for (const QString& text : whole) {
        for (qsizetype length = 1; length <= text.size(); ++length) {
            if (!out.contains(text.left(length)))
                out << text.left(length);
        }
    }
    return out;
}

// Runs `ask` on every keystroke's text once per iteration, timing each call
// on its own. Each text's time is the median of its calls, so that a call
// the scheduler interrupts does not count; reports the slowest text's
// (worst_us, and the text as the label) and the mean over all texts
// (mean_us).
template <typename Ask> void worstKeystroke(benchmark::State& state, const Ask& ask)
{
    using Clock = std::chrono::steady_clock;
    const QStringList texts = everyKeystroke();
    std::vector<std::vector<double>> micros(size_t(texts.size()));
    for (const QString& text : texts)
        ask(text); // builds what the first keystrokes build (BM_FirstSuggestion)
    for (auto _ : state) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const auto start = Clock::now();
            ask(texts[i]);
            const auto spent = Clock::now() - start;
            micros[size_t(i)].push_back(std::chrono::duration<double, std::micro>(spent).count());
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& calls : micros) {
        const auto middle = calls.begin() + qsizetype(calls.size() / 2);
        std::nth_element(calls.begin(), middle, calls.end());
        medians.push_back(*middle);
    }
    const auto worst = std::max_element(medians.begin(), medians.end());
    double total = 0;
    for (const double median : medians)
        total += median;
    state.counters["worst_us"] = *worst;
    state.counters["mean_us"] = total / double(medians.size());
    state.counters["texts"] = double(medians.size());
    state.SetLabel(texts[worst - medians.begin()].toStdString());
}

void BM_SuggestWorstKeystroke(benchmark::State& state)
{
    worstKeystroke(state,
                   [](const QString& text) { benchmark::DoNotOptimize(master().suggest(text)); });
}
BENCHMARK(BM_SuggestWorstKeystroke)->Unit(benchmark::kMillisecond);

// Baselines over the same texts: what Enter costs, and the literal scan.
void BM_ResolveWorstKeystroke(benchmark::State& state)
{
    worstKeystroke(state, [](const QString& text) {
        benchmark::DoNotOptimize(master().resolve(text).company);
    });
}
BENCHMARK(BM_ResolveWorstKeystroke)->Unit(benchmark::kMillisecond);

void BM_NaiveScanWorstKeystrokeBaseline(benchmark::State& state)
{
    worstKeystroke(state,
                   [](const QString& text) { benchmark::DoNotOptimize(naiveResolve(text)); });
}
BENCHMARK(BM_NaiveScanWorstKeystrokeBaseline)->Unit(benchmark::kMillisecond);

// The first keystroke of a session also builds what suggestions look up:
// the label index for a name, the codes in order for a digit, and both the
// label index and the folded one (hiragana read as katakana) for a kana.
void BM_FirstSuggestion(benchmark::State& state)
{
    const QString text = state.range(0) == 0   ? QStringLiteral("ト")
                         : state.range(0) == 1 ? QStringLiteral("7")
                                               : QStringLiteral("そ");
    state.SetLabel(text.toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<CompanyMaster>(master()); // a copy has no index yet
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->suggest(text));
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSuggestion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The costliest keystroke: ー, which more than a third of the labels hold.
void BM_SuggestCommonestLetter(benchmark::State& state)
{
    const QString query = QStringLiteral("ー");
    master().suggest(query);
    for (auto _ : state)
        benchmark::DoNotOptimize(master().suggest(query));
}
BENCHMARK(BM_SuggestCommonestLetter)->Unit(benchmark::kMicrosecond);

void BM_ResolveCommonestLetter(benchmark::State& state)
{
    const QString query = QStringLiteral("ー");
    master().resolve(query);
    for (auto _ : state)
        benchmark::DoNotOptimize(master().resolve(query).company);
}
BENCHMARK(BM_ResolveCommonestLetter)->Unit(benchmark::kMicrosecond);

void BM_LoadMaster(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CompanyMaster::load(masterPath()));
}
BENCHMARK(BM_LoadMaster)->Unit(benchmark::kMillisecond);

void BM_ParseMasterJsonBaseline(benchmark::State& state)
{
    const QByteArray bytes = masterBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(tickora::core::readJson(bytes));
}
BENCHMARK(BM_ParseMasterJsonBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const tickora::bench::RunLimit limit(std::chrono::minutes(5), "bench_resolve");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
