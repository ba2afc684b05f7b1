// Building a centre dialog from the call to a laid-out dialog: the news
// centre with 50 cards and the IR centre with 30, against an empty dialog
// as the baseline in the same run.
#include "run_limit.h"
#include "shell/centre_dialog.h"

#include <QApplication>
#include <QLayout>
#include <benchmark/benchmark.h>

using namespace tickora::alerts;
using tickora::shell::CentreDialog;

namespace {

void layOut(CentreDialog& dialog)
{
    dialog.show(); // offscreen: polishes and lays out without a screen
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog.layout()->activate();
    dialog.listWidget()->layout()->activate();
}

void BM_EmptyDialog(benchmark::State& state)
{
    for (auto _ : state) {
        CentreDialog dialog(kNewsCentre, nullptr);
        dialog.addStretch();
        layOut(dialog);
    }
}
BENCHMARK(BM_EmptyDialog)->Unit(benchmark::kMillisecond);

void BM_NewsCentre50Cards(benchmark::State& state)
{
    NoticeItem item{"id",
                    QStringLiteral("改善：通知の表示をより見やすくしました"),
                    QStringLiteral("タイトルと本文を2行に分けて表示します。"),
                    "https://news.example/1",
                    "high",
                    "update",
                    QStringLiteral("新機能・アップデート"),
                    "2026-12-16 10:00"};
    for (auto _ : state) {
        CentreDialog dialog(kNewsCentre, nullptr);
        for (int i = 0; i < 50; ++i)
            dialog.addCard(newsCard(item));
        dialog.addStretch();
        layOut(dialog);
    }
}
BENCHMARK(BM_NewsCentre50Cards)->Unit(benchmark::kMillisecond);

void BM_IrCentre30Cards(benchmark::State& state)
{
    IrItem item{"id",
                QStringLiteral("業績予想の修正に関するお知らせ"),
                QStringLiteral("通期の連結業績予想を修正いたしました。"),
                "https://ir.example/1",
                "high",
                "2026-12-16 11:00",
                "7203",
                tickora::core::Json(96.5)};
    for (auto _ : state) {
        CentreDialog dialog(kIrCentre, nullptr);
        for (int i = 0; i < 30; ++i)
            dialog.addCard(irCard(item));
        dialog.addStretch();
        layOut(dialog);
    }
}
BENCHMARK(BM_IrCentre30Cards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const tickora::bench::RunLimit limit(std::chrono::minutes(5), "bench_centres");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about every dialog it cannot size from
    // hints; that says nothing about the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
