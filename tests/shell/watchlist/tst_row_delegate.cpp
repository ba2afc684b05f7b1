// The watchlist's rows on their own: the room the name keeps in the two-line
// layout with the sparkline, held and unheld rows of one height, and what
// the sparkline draws (nothing for fewer than two points; against the
// previous close; pieces split at gaps and at the lunch break, at most two
// points a pixel column).
#include "market/quote.h"
#include "shell/common/day_plot.h"
#include "shell/theme/style.h"
#include "shell/watchlist/row_delegate.h"
#include "shell/watchlist/watchlist_panel.h"

#include <QListWidget>
#include <QTest>
#include <algorithm>

using namespace tickora;
using shell::RowDelegate;

namespace {

// The rows' width in the 320 px window (no scroll bar).
constexpr int kRowWidth = 270;
constexpr int kHour = 3600;

struct Row {
    QString code;
    QString name;
    double price;
    double prev;
};

market::QuoteReading reading(double price, double prev)
{
    market::QuoteReading r;
    r.price = price;
    r.prev = prev;
    r.change = price - prev;
    r.changePct = (price - prev) / prev * 100;
    return r;
}

// A panel in the window's sheet with `rows`.
std::unique_ptr<shell::WatchlistPanel> panelWith(const QList<Row>& rows)
{
    auto panel = std::make_unique<shell::WatchlistPanel>();
    panel->setObjectName(QStringLiteral("watchlist"));
    shell::wearSheet(panel.get(), "main");
    QList<QPair<QString, QString>> companies;
    for (const Row& row : rows)
        companies.append({row.code, row.name});
    panel->setCompanies(companies);
    for (const Row& row : rows)
        panel->showQuote(row.code, reading(row.price, row.prev));
    panel->ensurePolished();
    panel->list()->ensurePolished();
    return panel;
}

// The name's room in the one-line layout the rows had before the
// sparkline: the code's and the percent's columns as wide as the list's
// widest (at least "0000" and "+0.00%"), the price as its own text, 6 px
// between the name, the price and the percent.
int oneLineNameRoom(const QListWidget* list, int row)
{
    QFont small = list->font();
    small.setPixelSize(11);
    QFont bold = list->font();
    bold.setPixelSize(13);
    bold.setBold(true);
    const QFontMetrics codes(small);
    const QFontMetrics figures(bold);
    int code = codes.horizontalAdvance(QStringLiteral("0000"));
    int pct = figures.horizontalAdvance(QStringLiteral("+0.00%"));
    for (int i = 0; i < list->count(); ++i) {
        code = std::max(
            code, codes.horizontalAdvance(list->item(i)->data(RowDelegate::CodeRole).toString()));
        pct = std::max(pct, figures.horizontalAdvance(
                                list->item(i)->data(RowDelegate::PctTextRole).toString()));
    }
    const int price =
        figures.horizontalAdvance(list->item(row)->data(RowDelegate::PriceTextRole).toString());
    return kRowWidth - 2 * 5 - 8 - code - 5 - 6 - price - 6 - pct;
}

const QList<Row> kLargeCaps = {
    {"8035", "東京エレクトロン", 23450, 23160},
    {"9984", "ソフトバンクグループ", 8912, 8987},
    {"7974", "任天堂", 9180, 9105},
    {"6861", "キーエンス", 61230, 61800},
    {"6098", "リクルートホールディングス", 8765, 8700},
};
const QList<Row> kMidPrices = {
    {"7203", "トヨタ自動車", 2358, 2374.5},
    {"6758", "ソニーグループ", 3120.5, 3050},
    {"9432", "日本電信電話", 152.3, 151.9},
    {"8306", "三菱ＵＦＪフィナンシャル・グループ", 1705, 1705},
};

market::DaySeries series(QList<market::DayPoint> points, std::optional<double> prev = 100)
{
    return {QDate(2026, 12, 16), prev, std::move(points)};
}

} // namespace

Q_DECLARE_METATYPE(QList<Row>)

class TestRowDelegate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shell::applyTheme(shell::Theme::Light); }

    // The sparkline's width does not come out of the name: in a list whose
    // prices are about as wide, every name has at least the room the
    // one-line rows gave it, and the widest price's row more. (A row whose
    // price is much narrower than the list's widest, "--" or 152.3 beside
    // 3,120.5, gives up the difference: the figures' column is the
    // list's, so that every sparkline sits at one place.)
    void theNameKeepsItsRoom_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<int>("row");
        for (int i = 0; i < kLargeCaps.size(); ++i)
            QTest::addRow("%s", qPrintable(kLargeCaps[i].name)) << kLargeCaps << i;
        QTest::addRow("%s (the widest price)", qPrintable(kMidPrices[1].name)) << kMidPrices << 1;
    }
    void theNameKeepsItsRoom()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(int, row);
        auto panel = panelWith(rows);
        const QListWidget* list = panel->list();
        const auto* delegate = static_cast<RowDelegate*>(list->itemDelegate());
        const int room = delegate->nameWidth(kRowWidth, list->model()->index(row, 0));
        QVERIFY2(room >= oneLineNameRoom(list, row),
                 qPrintable(QStringLiteral("%1 px, one line gave %2")
                                .arg(room)
                                .arg(oneLineNameRoom(list, row))));
        // 東京エレクトロン and ソフトバンクグループ show whole.
        QFont font = list->font();
        font.setPixelSize(13);
        const QString name = rows[row].name;
        if (QFontMetrics(font).horizontalAdvance(name) <= oneLineNameRoom(list, row))
            QCOMPARE(QFontMetrics(font).elidedText(name, Qt::ElideRight, room), name);
    }

    // Every row is as tall as its two lines' type, and a held row has a
    // line of its own under them for the holding, as wide as the row, so
    // the sparkline never cuts its figures.
    void aHeldRowHasALineOfItsOwn()
    {
        auto panel = panelWith(kMidPrices);
        const QString holding = QStringLiteral("100株 評価損益 -14,200円（-5.68%）");
        panel->setHolding("7203", holding, market::Direction::Fall);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        const QListWidget* list = panel->list();
        QFont figures = list->font();
        figures.setPixelSize(13);
        QFont small = list->font();
        small.setPixelSize(11);
        QFont boldSmall = small;
        boldSmall.setBold(true);
        const int needs = QFontMetrics(figures).height() + QFontMetrics(boldSmall).height();
        const int held = list->visualItemRect(list->item(0)).height();
        const int plain = list->visualItemRect(list->item(1)).height();
        QVERIFY2(plain >= needs, qPrintable(QStringLiteral("%1 < %2").arg(plain).arg(needs)));
        QVERIFY(held >= plain + QFontMetrics(small).height());
        for (int i = 2; i < list->count(); ++i)
            QCOMPARE(list->visualItemRect(list->item(i)).height(), plain);
        // The holding's line whole: its last glyphs are painted at the
        // row's right, under the figures.
        const QImage row = list->viewport()->grab(list->visualItemRect(list->item(0))).toImage();
        const QColor background = row.pixelColor(row.width() - 2, row.height() - 2);
        bool inkUnderTheFigures = false;
        for (int y = plain; y < row.height() && !inkUnderTheFigures; ++y) {
            for (int x = row.width() * 3 / 4; x < row.width() - 6; ++x) {
                if (row.pixelColor(x, y) != background) {
                    inkUnderTheFigures = true;
                    break;
                }
            }
        }
        QVERIFY(inkUnderTheFigures);
    }

    // One point draws no line, not even the previous close's: the
    // sparkline's place is the row's background; two points draw.
    void fewerThanTwoPointsDrawNothing_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << false;
        QTest::newRow("two") << 2 << true;
    }
    void fewerThanTwoPointsDrawNothing()
    {
        QFETCH(int, points);
        QFETCH(bool, drawn);
        auto panel = panelWith({kMidPrices[0]});
        QList<market::DayPoint> shown;
        for (int i = 0; i < points; ++i)
            shown.append({9 * kHour + 600 * i, 2360.0 - 5 * i, i > 0});
        const market::DaySeries day = series(shown, 2374.5);
        panel->setDaySeries([&day](const QString&) { return &day; });
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QListWidget* list = panel->list();
        const QRect row = list->visualItemRect(list->item(0));
        const QImage image = list->viewport()->grab(row).toImage();
        // The sparkline sits left of the figures' column, whose left edge is
        // the price's: look from the row's middle to where the price starts.
        const QColor background = image.pixelColor(image.width() / 2, 1);
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 2; x < image.width() * 3 / 4; ++x)
                differing += image.pixelColor(x, y) != background;
        }
        QCOMPARE(differing > 0, drawn);
        panel->setDaySeries({});
    }

    // A series that grew is drawn as a fresh list draws it: its row says
    // so (daySeriesChanged) and paints the new points, within the range or
    // beyond it.
    void aGrownSeriesIsDrawnAsAFreshOne_data()
    {
        QTest::addColumn<double>("next");
        QTest::newRow("within the range") << 2361.0;
        QTest::newRow("a new high") << 2380.0;
    }
    void aGrownSeriesIsDrawnAsAFreshOne()
    {
        QFETCH(double, next);
        market::DaySeries day = series({}, 2360);
        for (int s = 9 * kHour; s < 10 * kHour; s += 15)
            day.points.append({s, 2355.0 + (s / 15) % 11, s != 9 * kHour});
        const auto lookup = [&day](const QString&) { return &day; };
        const auto sparkline = [](shell::WatchlistPanel& panel) {
            QListWidget* list = panel.list();
            return list->viewport()->grab(list->visualItemRect(list->item(0))).toImage();
        };
        auto panel = panelWith({kMidPrices[0]});
        panel->setDaySeries(lookup);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        const QImage before = sparkline(*panel);
        for (int i = 0; i < 20; ++i)
            day.points.append({10 * kHour + 15 * i, i == 10 ? next : 2358.0 + i % 3, true});
        panel->daySeriesChanged("7203");
        const QImage grown = sparkline(*panel);
        QVERIFY(grown != before);
        auto fresh = panelWith({kMidPrices[0]});
        fresh->setDaySeries(lookup);
        fresh->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        const QImage drawn = sparkline(*fresh);
        QCOMPARE(grown.size(), drawn.size());
        // The same but for a little anti-aliasing where the new lines meet.
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor a = grown.pixelColor(x, y);
                const QColor b = drawn.pixelColor(x, y);
                differing += std::abs(a.red() - b.red()) > 48 ||
                             std::abs(a.green() - b.green()) > 48 ||
                             std::abs(a.blue() - b.blue()) > 48;
            }
        }
        QVERIFY2(differing <= 4, qPrintable(QString::number(differing)));
    }

    // Points not joined start a new piece, and so does the first after the
    // lunch break; a piece has at most two points a pixel column, the
    // lowest and the highest in their order, and a lone point stays one.
    void piecesSplitAtGaps()
    {
        QList<market::DayPoint> points;
        for (int s = 9 * kHour; s < 10 * kHour; s += 15) // 240 points
            points.append({s, 100.0 + (s / 15) % 7, s != 9 * kHour});
        points.append({10 * kHour + 1800, 103, false}); // alone after a gap
        points.append({12 * kHour + 1800, 104, true});  // after the lunch break
        points.append({13 * kHour, 102, true});
        const market::DaySeries day = series(points);
        const shell::DayPlot plot(day, QRectF(0, 0, 40, 30), 2);
        const QList<QPolygonF> pieces = plot.pieces();
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(pieces[1].size(), 1);
        QCOMPARE(pieces[2].size(), 2);
        // The first hour is about 6 of the 40 pixels: at most 2 a column.
        QVERIFY2(pieces[0].size() <= 2 * 7, qPrintable(QString::number(pieces[0].size())));
        // The lunch break is a gap between the pieces, the afternoon right of it.
        QVERIFY(pieces[2].first().x() >= pieces[1].first().x() + 2);
        QCOMPARE(plot.x(11 * kHour + 1800 - 1) + 2 < plot.x(12 * kHour + 1800), true);
        // The whole day spans the width: 9:00 at the left, the close at the right.
        QCOMPARE(plot.x(9 * kHour), 0.0);
        QCOMPARE(plot.x(15 * kHour + 1800), 40.0);
        // The vertical range covers the points and the previous close.
        QCOMPARE(plot.y(plot.high()), 0.0);
        QCOMPARE(plot.y(plot.low()), 30.0);
        QCOMPARE(plot.low(), 100.0);
    }

    // A flat day draws its line in the middle.
    void aFlatDayIsInTheMiddle()
    {
        const market::DaySeries day =
            series({{9 * kHour, 100, true}, {10 * kHour, 100, true}}, 100);
        const shell::DayPlot plot(day, QRectF(0, 0, 40, 30), 2);
        const QList<QPolygonF> pieces = plot.pieces();
        QCOMPARE(pieces.size(), 1);
        for (const QPointF& point : pieces[0])
            QCOMPARE(point.y(), 15.0);
    }
};

QTEST_MAIN(TestRowDelegate)
#include "tst_row_delegate.moc"
