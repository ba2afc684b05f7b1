// What the two centres look like, pixel by pixel, against reference images
// kept beside this test: the IR centre and the news centre of a real window,
// at the top of the list and scrolled to its end, and their one-line notes.
// Running with TICKORA_WRITE_LOOK=<dir> writes the images there instead.
#include "alerts/centre_cards.h"
#include "look.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/centres/centre_dialog.h"
#include "window_fixture.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using tickora::app::Application;
using tickora::market::IrItem;
using namespace tickora::test;

namespace {

// The news centre test serves its canned reply on this path; the IR centre test serves nothing and
// feeds its items in directly.
const QByteArray kNewsPath = "/api/tickora/notices";
// The macro must expand to a string literal, because it is joined to the literal after it. The
// references therefore come from the source tree, whatever directory the test runs in.
const QString kLookDir = QStringLiteral(TICKORA_SOURCE_DIR "/tests/window/centre_look");

// Every kind of card row: scores and none, a code, a body that wraps, a
// time, links of both schemes and a refused one.
QList<IrItem> irItems()
{
    QList<IrItem> items;
    // The remainders by 2, 3 and 4 run out of step, so nine rows mix the features. Row 0 has a
    // long title, body, time, https link and code 7200; row 7 has a short title, a body, no time,
    // no link and no code.
    for (int i = 0; i < 9; ++i) {
        IrItem item;
        item.id = QStringLiteral("ir%1").arg(i);
        item.title = i % 3 == 0 ? QStringLiteral("業績予想の修正に関するお知らせ（連結・個別）、"
                                                 "ならびに配当予想の修正について")
                                : QStringLiteral("決算短信%1").arg(i);
        item.priority = i % 2 ? "high" : "normal";
        if (i % 3 != 2)
            item.body = QStringLiteral("通期の連結業績予想を修正いたしました。詳しくは"
                                       "添付資料をご覧ください。");
        // Rows 0, 2, 4, 6 and 8 get 10:00 to 18:00. The digit is pasted after the "1", so the hour
        // stays valid only while the index is a single digit.
        if (i % 2 == 0)
            item.publishedAt = QStringLiteral("2026-12-16 1%1:00").arg(i);
        item.url = i % 4 == 0   ? QStringLiteral("https://ir.example/%1").arg(i)
                   : i % 4 == 1 ? QStringLiteral("http://ir.example/%1").arg(i)
                   : i % 4 == 2 ? QStringLiteral("javascript:alert(1)")
                                : QString();
        if (i % 3 != 1)
            item.code = QStringLiteral("72%1").arg(i, 2, 10, QLatin1Char('0'));
        // Scores run from 85 in row 0 through 86.5 in row 1 to 97 in row 8, so whole and
        // fractional values both occur. Row 4 alone has none.
        if (i != 4)
            item.score = tickora::core::Json(85 + i * 1.5);
        items << item;
    }
    return items;
}

QByteArray notices()
{
    // Types repeat every five rows and priorities every three, so the fourteen rows show fourteen
    // different pairs. Of the fifteen possible, only the empty type with "low" is left out.
    const char* types[] = {"important_pick", "operation", "update", "other", ""};
    const char* priorities[] = {"high", "normal", "low"};
    QByteArray items;
    for (int i = 0; i < 14; ++i) {
        // The object stays open here so that the optional fields can be appended; its closing
        // brace is added at the end of the loop body.
        QByteArray item = "{\"id\": \"n" + QByteArray::number(i) + "\", \"type\": \"" +
                          types[i % 5] + "\", \"priority\": \"" + priorities[i % 3] +
                          "\", \"title\": \"" +
                          (i % 4 == 0 ? "改善：通知の表示をより見やすくしました。タイトルと本文を"
                                        "分けて、長い題も折り返して表示します"
                                      : "お知らせ ") +
                          QByteArray::number(i) + "\"";
        if (i % 3 != 1)
            item += ", \"body\": \"タイトルと本文を2行に分けて表示します。\"";
        // Starting the minutes at 10 keeps them at two digits: row 0 gives 09:10 and row 12 gives
        // 09:22.
        if (i % 2 == 0)
            item += ", \"publishedAt\": \"2026-12-16 09:" + QByteArray::number(10 + i) + "\"";
        if (i % 4 != 3)
            item += ", \"url\": \"https://news.example/" + QByteArray::number(i) + "\"";
        items += (i ? "," : "") + item + "}";
    }
    return "{\"items\": [" + items + "]}";
}

bool stillLoading(QDialog* dialog)
{
    const auto labels = dialog->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == tickora::shell::kNewsLoadingText;
    });
}

} // namespace

// Opening a centre returns only after its dialog has closed, so each test first arranges an
// inspection with whenCentreRuns() and then opens the centre. The checks run inside the dialog's
// own event loop.
class TestCentreLook : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RoutedServer server;
    // Members are built in the order they are declared, so `dir` must stay above this one, which
    // takes its path.
    Look look{kLookDir, dir.path()};

    // Runs `inspect` on the next centre of `w` once its dialog is running,
    // then closes it.
    void whenCentreRuns(Application& w, std::function<void(QDialog*)> inspect)
    {
        // The slot needs the handle that connect() returns only after the slot has been made.
        // Sharing it on the heap lets the slot read it later, when this function has already
        // returned.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(w.centres(), &tickora::shell::CentreController::centreOpened, this,
                              [connection, inspect](QDialog* d) {
                                  QObject::disconnect(*connection);
                                  // With the dialog as the timer's context, the call is dropped if
                                  // the dialog is destroyed first.
                                  QTimer::singleShot(0, d, [d, inspect] {
                                      inspect(d);
                                      // A failed check inside `inspect` only returns from that
                                      // function, so the dialog is still closed here and the
                                      // opening call can return.
                                      d->accept();
                                  });
                              });
    }

    // Compares what `dialog` shows now with the reference image `name`.
    void compareLook(QDialog* dialog, const QString& name)
    {
        auto* centre = qobject_cast<tickora::shell::CentreDialog*>(dialog);
        QVERIFY(centre);
        // The list may still be filling, and a picture taken too early would lack cards. The wait
        // keeps the event loop turning until the list is complete.
        QTRY_VERIFY(centre->isListComplete());
        // Pending layout requests are delivered now, so the grabbed picture has the final
        // geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString failure = look.compare(dialog->grab().toImage(), name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A list of cards at its top and scrolled to its end; a note as it is.
    void compareLookOfList(QDialog* dialog, const QString& name)
    {
        QScrollBar* bar = dialog->findChild<QScrollArea*>()->verticalScrollBar();
        // A dialog without cards gets one picture under the bare name. With cards, "ir" becomes
        // "ir_top" and "ir_end".
        if (dialog->findChildren<QObject*>(QStringLiteral("centreCard")).isEmpty()) {
            compareLook(dialog, name);
            return;
        }
        compareLook(dialog, name + QStringLiteral("_top"));
        // compareLook() has waited for the whole list, so the range is settled. A range of zero
        // would make both pictures show the same place.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        compareLook(dialog, name + QStringLiteral("_end"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startWindowTests(dir));
        QVERIFY(server.listen());
    }

    void init()
    {
        clearStoredSettings();
        storeLookTheme();
        server.reset();
    }

    void irCentre_data()
    {
        QTest::addColumn<QList<IrItem>>("items");
        QTest::addColumn<QString>("name");
        QTest::newRow("cards") << irItems() << "ir";
        QTest::newRow("empty") << QList<IrItem>() << "ir_empty";
    }

    void irCentre()
    {
        QFETCH(QList<IrItem>, items);
        QFETCH(QString, name);
        auto w = makeWindow(windowOptions(dir.filePath("none.json")));
        // The empty list acts as the baseline, so the items applied next count as new.
        w->feeds()->applyIrItems({});
        w->feeds()->applyIrItems(items);
        bool seen = false;
        whenCentreRuns(*w, [&](QDialog* d) {
            seen = true;
            compareLookOfList(d, name);
        });
        w->centres()->openIrCentre();
        QVERIFY(seen);
    }

    void newsCentre_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::newRow("cards") << 200 << notices() << "news";
        QTest::newRow("empty") << 200 << QByteArray("{\"items\": []}") << "news_empty";
        // Refused by the service: a failure text that names no port.
        QTest::newRow("failure") << 200 << QByteArray("{\"ok\": false, \"items\": []}")
                                 << "news_failure";
    }

    void newsCentre()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        server.serve(kNewsPath, status, reply);
        auto w = makeWindow(windowOptions(dir.filePath("none.json")));
        bool seen = false;
        whenCentreRuns(*w, [&](QDialog* d) {
            seen = true;
            // The choice between note and list depends on whether cards exist, so looking before
            // the reply has arrived would compare the loading note instead.
            QTRY_VERIFY(!stillLoading(d));
            compareLookOfList(d, name);
        });
        w->centres()->openNewsCentre();
        QVERIFY(seen);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestCentreLook)
#include "tst_centre_look.moc"
