// The CSV import's plan through the real program on a 1024x600 screen, the
// file chosen in the file dialog as a user would: the whole plan can be
// read before it is confirmed (given its full height, scrolled to where it
// does not fit, the dialog on the screen), and added to the watchlist it
// names each holding it will replace, exactly those the import then
// changes.
#include "core/app_constants.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/watchlist/csv_transfer.h"
#include "shell/watchlist/import_dialog.h"
#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tickora;

namespace {

// "1300" … : codes the test master does not list.
QString code(int i)
{
    return QString::number(1300 + i);
}

// 26 records after the header: 24 companies, four of them over the
// watchlist's twenty, and two bad lines (the 3rd and the 10th).
QByteArray twentySixRecords()
{
    QByteArray text = "証券コード,保有株数,平均取得単価\n";
    for (int record = 0, company = 0; record < 26; ++record) {
        const int line = record + 2;
        if (line == 3)
            text += "7203x,100,2500\n";
        else if (line == 10)
            text += "6758,-5,3000\n";
        else
            text += code(company++).toUtf8() + ",100,1000\n";
    }
    return text;
}

struct Held {
    QString code;
    watchlist::Holding holding;
};

} // namespace

class TestImportPlan : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RoutedServer m_server;

    QString writeFile(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath("import.csv");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Imports `path` through the menu's way in: the file dialog, then the
    // plan, which `withPlan` is given while it is on show.
    static void importThroughTheDialogs(app::Application& w, const QString& path,
                                        const std::function<void(shell::ImportDialog*)>& withPlan)
    {
        bool chosen = false;
        bool shown = false;
        std::function<void()> look = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal); files && !chosen) {
                chosen = true;
                files->selectFile(path);
                static_cast<QDialog*>(files)->accept(); // as its 開く button does
            } else if (auto* plan = qobject_cast<shell::ImportDialog*>(modal);
                       plan && plan->isVisible()) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                withPlan(plan);
                shown = true;
                if (plan->isVisible())
                    plan->reject();
                return;
            }
            QTimer::singleShot(10, &w, look);
        };
        QTimer::singleShot(0, &w, look);
        w.csv()->importWithDialog();
        QVERIFY(chosen);
        QVERIFY(shown);
    }

    // The plan's text is given its full height and each part of it can be
    // brought into view: by scrolling where it is taller than its room.
    static void checkReadable(shell::ImportDialog* dialog)
    {
        QLabel* text = dialog->summary();
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(QStringLiteral("the plan's text has %1 px of the %2 it needs")
                                .arg(text->height())
                                .arg(text->heightForWidth(text->width()))));
        auto* area = qobject_cast<QScrollArea*>(
            text->parentWidget() ? text->parentWidget()->parentWidget() : nullptr);
        if (!area) { // not scrolled: all of it inside the dialog
            QVERIFY(dialog->rect().contains(QRect(text->mapTo(dialog, QPoint()), text->size())));
            return;
        }
        QVERIFY(area->isVisible());
        QScrollBar* bar = area->verticalScrollBar();
        const QWidget* view = area->viewport();
        const auto shows = [&](int y) {
            return view->rect().contains(text->mapTo(view, QPoint(text->width() / 2, y)));
        };
        bar->setValue(bar->minimum());
        QVERIFY(shows(0));
        bar->setValue(bar->maximum());
        QVERIFY(shows(text->height() - 1));
        // The room it has is all inside the dialog.
        QVERIFY(dialog->rect().contains(QRect(area->mapTo(dialog, QPoint()), area->size())));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        test::writeMaster(m_dir.filePath("master.json"),
                          "[{\"code\": \"7203\", \"name\": \"トヨタ自動車\", \"aliases\": []},"
                          " {\"code\": \"6758\", \"name\": \"ソニーグループ\", \"aliases\": []}]");
        QVERIFY(m_server.listen());
        m_server.route("/api/quote", [](const httpd::HttpRequest&, httpd::HttpResponder& r) {
            r.respond(200, "{\"price\": 2358, \"prev\": 2374.5}");
        });
    }

    void init() { test::clearStoredSettings(); }

    // A file of 26 records, some bad and four companies over the twenty,
    // imported over a watchlist whose ten holdings it replaces: the whole
    // plan can be read, in either choice, and the dialog stays on the
    // screen (at 2x this screen leaves 512x300).
    void theWholePlanCanBeRead_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("replacing") << false;
        QTest::newRow("adding") << true;
    }
    void theWholePlanCanBeRead()
    {
        QFETCH(bool, adding);
        QStringList held;
        for (int i = 0; i < 10; ++i)
            held << code(i);
        auto w = test::makeWindow(test::windowOptions(m_dir.filePath("master.json")));
        w->watchlist()->setCodes(held);
        for (const QString& c : held)
            w->holdings()->set(c, {50, 90000});
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        const QString path = writeFile(twentySixRecords());
        QVERIFY(!path.isEmpty());

        importThroughTheDialogs(*w, path, [&](shell::ImportDialog* dialog) {
            (adding ? dialog->addChoice() : dialog->replaceChoice())->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTest::qWait(20);
            const QString text = dialog->summary()->text();
            QVERIFY2(text.contains(QStringLiteral("20社を読み込みます（2行を読み飛ばします: "
                                                  "3行目 コードが不正、10行目 株数が不正）")),
                     qPrintable(text));
            // Replacing leaves out the four past the first twenty; adding
            // has room for ten new companies only, and names the rest.
            QCOMPARE(text.contains(QStringLiteral("20社を超える4社は読み込みません")), !adding);
            QCOMPARE(text.contains(QStringLiteral("4社はウォッチリストに入りきらず読み込みません"
                                                  "（1320、1321、1322、1323）")),
                     adding);
            QVERIFY(text.contains(QStringLiteral("1309: 50株 900円 → 100株 1,000円")));
            checkReadable(dialog);
            const QRect screen = dialog->screen()->availableGeometry();
            QVERIFY2(screen.contains(dialog->frameGeometry()),
                     qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                                    .arg(dialog->frameGeometry().width())
                                    .arg(dialog->frameGeometry().height())
                                    .arg(dialog->x())
                                    .arg(dialog->y())
                                    .arg(screen.width())
                                    .arg(screen.height())));
            // The other choice, and back, moves nothing: neither the
            // dialog nor the button under the pointer.
            const QRect was = dialog->geometry();
            const QPoint button = dialog->primaryButton()->mapToGlobal(QPoint());
            (adding ? dialog->replaceChoice() : dialog->addChoice())->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCOMPARE(dialog->geometry(), was);
            QCOMPARE(dialog->primaryButton()->mapToGlobal(QPoint()), button);
            checkReadable(dialog);
            (adding ? dialog->addChoice() : dialog->replaceChoice())->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCOMPARE(dialog->geometry(), was);
            QVERIFY(dialog->primaryButton()->isVisible());
            QVERIFY(screen.contains(QRect(dialog->primaryButton()->mapToGlobal(QPoint()),
                                          dialog->primaryButton()->size())));
        });
    }

    // Before it is confirmed, each choice says what it will do, and the
    // import then does just that: added to a full watchlist, the new
    // companies that do not fit are counted and named, and those listed
    // already are taken, past the file's first twenty too; replacing the
    // watchlist names the companies that leave, their alerts and holdings.
    void theChoicesSayWhatTheyDo_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("status");

        QStringList full;
        for (int i = 0; i < 20; ++i)
            full << QString::number(2000 + i);
        // 26 records: ten listed companies, ten new ones, then two listed
        // and four new past the first twenty.
        QByteArray crowded = "証券コード,保有株数,平均取得単価\n";
        const auto add = [&](int from, int to) {
            for (int c = from; c < to; ++c)
                crowded += QByteArray::number(c) + ",100,1000\n";
        };
        add(2000, 2010);
        add(3000, 3010);
        add(2010, 2012);
        add(3010, 3014);
        QTest::newRow("a full list, added")
            << full << crowded << true
            << QStringList{QStringLiteral("12社を読み込みます"),
                           QStringLiteral("14社はウォッチリストに入りきらず読み込みません（3000、"
                                          "3001、3002、3003、3004、ほか9社）")}
            << full
            << QStringLiteral("CSVから12社を読み込みました。14社はウォッチリストに入りきらず"
                              "読み込みませんでした。");
        QTest::newRow("replaced: alerts and holdings go")
            << QStringList{"7203", "9432", "6758"} << QByteArray("code\n7203\n") << false
            << QStringList{QStringLiteral("1社を読み込みます"),
                           QStringLiteral("ウォッチリストから外れる2社（9432、6758）"),
                           QStringLiteral("価格アラートも消えます: 9432（下限 7,000円）"),
                           QStringLiteral("保有も消えます: 9432（100株 2,500円）")}
            << QStringList{"7203"} << QStringLiteral("CSVから1社を読み込みました。");
    }
    void theChoicesSayWhatTheyDo()
    {
        QFETCH(QStringList, listed);
        QFETCH(QByteArray, file);
        QFETCH(bool, adding);
        QFETCH(QStringList, lines);
        auto w = test::makeWindow(test::windowOptions(m_dir.filePath("master.json")));
        w->watchlist()->setCodes(listed);
        if (listed.contains("9432")) {
            w->priceAlerts()->set("9432", std::nullopt, 7000.0, 7500.0);
            w->holdings()->set("9432", {100, 250000});
        }
        const QString path = writeFile(file);
        QVERIFY(!path.isEmpty());
        QString status;
        connect(w->csv(), &shell::CsvTransfer::statusMessage, this,
                [&](const QString& text) { status = text; });

        importThroughTheDialogs(*w, path, [&](shell::ImportDialog* dialog) {
            (adding ? dialog->addChoice() : dialog->replaceChoice())->click();
            const QStringList shown = dialog->summary()->text().split(u'\n');
            for (const QString& line : lines)
                QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                                     [&](const QString& s) { return s.startsWith(line); }),
                         qPrintable(line + QStringLiteral(" in:\n") + shown.join(u'\n')));
            dialog->primaryButton()->click();
        });
        QTEST(w->watchlist()->codes(), "after");
        QTEST(status, "status");
        QCOMPARE(bool(w->priceAlerts()->levelsOf("9432")), adding && listed.contains("9432"));
        if (adding) // the companies listed past the first twenty too
            QCOMPARE(w->holdings()->of("2011"), std::optional(watchlist::Holding{100, 100000}));
    }

    // Either way, the plan names each holding the file will replace
    // ("7203: 100株 2,500円 → 300株 2,800円") and nothing else; the import
    // added then changes exactly those. Added, a company listed already
    // is taken even past the file's first twenty.
    void theHoldingsItWillReplace_data()
    {
        QTest::addColumn<QList<Held>>("held");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("replacing");
        QTest::addColumn<QStringList>("lines");
        const QByteArray header = "証券コード,保有株数,平均取得単価\n";
        const QList<Held> toyota{{"7203", {100, 250000}}};
        const QStringList none;
        const QStringList toyotaLine{QStringLiteral("7203: 100株 2,500円 → 300株 2,800円")};
        QTest::newRow("new holding") << QList<Held>() << header + "7203,300,2800\n" << none << none;
        QTest::newRow("replaced holding") << toyota << header + "7203,300,2800\n"
                                          << toyotaLine << toyotaLine;
        QTest::newRow("unchanged holding") << toyota << header + "7203,100,2500.00\n"
                                           << none << none;
        QTest::newRow("no holding in the file keeps it") << toyota << header + "7203,,\n"
                                                         << none << none;
        QTest::newRow("cost removed: the line is skipped")
            << toyota << header + "7203,300,\n1301,5,100\n"
            << none << none;
        const QStringList sony{QStringLiteral("6758: 1,000株 3,100.5円 → 1,000株 3,050.25円")};
        QTest::newRow("cost only, in hundredths")
            << QList<Held>{{"6758", {1000, 310050}}} << header + "6758,1000,3050.25\n"
            << sony << sony;
        QTest::newRow("repeated code: the last record")
            << toyota << header + "7203,200,2600\n7203,300,2800\n"
            << toyotaLine << toyotaLine;
        const QStringList both{QStringLiteral("6758: 10株 3,000円 → 20株 3,000円"),
                               QStringLiteral("7203: 100株 2,500円 → 300株 2,800円")};
        QTest::newRow("in the file's order")
            << QList<Held>{{"7203", {100, 250000}}, {"6758", {10, 300000}}}
            << header + "6758,20,3000\n1301,5,100\n7203,300,2800\n"
            << both << both;
        QByteArray crowded = header;
        for (int i = 0; i < 20; ++i)
            crowded += code(i).toUtf8() + ",1,1\n";
        // Replaced, the watchlist is the file's first twenty; added, 7203
        // needs no room of its own.
        QTest::newRow("beyond the file's twenty companies") << toyota << crowded + "7203,300,2800\n"
                                                            << none << toyotaLine;
    }
    void theHoldingsItWillReplace()
    {
        QFETCH(QList<Held>, held);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, replacing);
        QFETCH(QStringList, lines);
        auto w = test::makeWindow(test::windowOptions(m_dir.filePath("master.json")));
        QStringList codes;
        for (const Held& h : held)
            codes << h.code;
        w->watchlist()->setCodes(codes);
        for (const Held& h : held)
            w->holdings()->set(h.code, h.holding);
        const QMap<QString, watchlist::Holding> before = w->holdings()->all();
        const QString path = writeFile(file);
        QVERIFY(!path.isEmpty());
        const auto replacements = [](const QString& text) {
            QStringList out;
            for (const QString& line : text.split(u'\n'))
                if (line.contains(QStringLiteral(" → ")))
                    out << line;
            return out;
        };

        importThroughTheDialogs(*w, path, [&](shell::ImportDialog* dialog) {
            dialog->replaceChoice()->click();
            QCOMPARE(replacements(dialog->summary()->text()), replacing);
            dialog->addChoice()->click();
            QCOMPARE(replacements(dialog->summary()->text()), lines);
            if (!lines.isEmpty())
                QVERIFY(dialog->summary()->text().contains(
                    QStringLiteral("%1社の保有をファイルの値に置き換えます").arg(lines.size())));
            if (dialog->primaryButton()->isVisible())
                dialog->primaryButton()->click();
        });

        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!(w->holdings()->of(it.key()) == std::optional(it.value())))
                changed << it.key();
        QStringList listed;
        for (const QString& line : lines)
            listed << line.left(4);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(changed, listed);
    }
};

QTEST_MAIN(TestImportPlan)
#include "tst_import_plan.moc"
