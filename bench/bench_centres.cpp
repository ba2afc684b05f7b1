// Opening a centre dialog, from the call to its first painted frame: the
// news centre with 50 cards and the IR centre with 30, against an empty
// dialog as the baseline in the same run; and the news centre until all 50
// cards are in its list. Each dialog is a child of a widget with the main
// window's style sheet, as in the program, since that sheet reaches every
// widget of a centre.
#include "run_limit.h"
#include "shell/centres/centre_dialog.h"
#include "shell/theme/style.h"

#include <QApplication>
#include <QLayout>
#include <benchmark/benchmark.h>

using namespace tickora::alerts;
using namespace tickora::market;
using tickora::shell::CentreDialog;
using tickora::shell::kIrCentre;
using tickora::shell::kNewsCentre;

namespace {

void layOut(CentreDialog& dialog)
{
    dialog.show(); // offscreen: polishes and lays out without a screen
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog.layout()->activate();
    dialog.listWidget()->layout()->activate();
    dialog.repaint();
}

QWidget& windowParent()
{
    static QWidget parent;
    static const bool styled = [] {
        parent.setStyleSheet(tickora::shell::mainWindowStyleSheet());
        return true;
    }();
    Q_UNUSED(styled);
    return parent;
}

QList<CardContent> newsCards()
{
    const NewsItem item{"id",
                        QStringLiteral("改善：通知の表示をより見やすくしました"),
                        QStringLiteral("タイトルと本文を2行に分けて表示します。"),
                        "https://news.example/1",
                        "high",
                        "update",
                        QStringLiteral("新機能・アップデート"),
                        "2026-12-16 10:00"};
    return QList<CardContent>(50, newsCard(item));
}

void BM_EmptyDialog(benchmark::State& state)
{
    for (auto _ : state) {
        CentreDialog dialog(kNewsCentre, &windowParent());
        layOut(dialog);
    }
}
BENCHMARK(BM_EmptyDialog)->Unit(benchmark::kMillisecond);

void BM_NewsCentre50Cards(benchmark::State& state)
{
    const QList<CardContent> cards = newsCards();
    for (auto _ : state) {
        CentreDialog dialog(kNewsCentre, &windowParent());
        dialog.showCards(cards);
        layOut(dialog);
    }
}
BENCHMARK(BM_NewsCentre50Cards)->Unit(benchmark::kMillisecond);

// The same dialog until the last card is laid out: what the event loop
// spends right after the first frame.
void BM_NewsCentre50CardsWholeList(benchmark::State& state)
{
    const QList<CardContent> cards = newsCards();
    for (auto _ : state) {
        CentreDialog dialog(kNewsCentre, &windowParent());
        dialog.showCards(cards);
        layOut(dialog);
        while (!dialog.isListComplete())
            QCoreApplication::processEvents();
        layOut(dialog);
    }
}
BENCHMARK(BM_NewsCentre50CardsWholeList)->Unit(benchmark::kMillisecond);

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
    const QList<CardContent> cards(30, irCard(item));
    for (auto _ : state) {
        CentreDialog dialog(kIrCentre, &windowParent());
        dialog.showCards(cards);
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
