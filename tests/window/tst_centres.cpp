// The IR centre and the news centre through the real window: frames, cards,
// read marking, the bell's choice, links, late replies and nested loops.
#include "menus.h"
#include "routed_server.h"
#include "settings.h"
#include "shell/theme/style.h"
#include "url_catcher.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using tickora::app::Application;

// What the status line says when no browser opens a page.
const QString kBrowserFailed = QStringLiteral("ブラウザを開けませんでした。URLをコピーしました。");
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using tickora::market::IrItem;
using namespace tickora::test;
using tickora::shell::Theme;
using tickora::shell::themeColour;

namespace {

const QByteArray kNewsPath = "/api/tickora/notices";

// Ids depend only on the index, so a longer list begins with the same items as a shorter one. Odd
// items are "high", which makes the second card the first one with that priority.
QList<IrItem> irItems(int count)
{
    QList<IrItem> items;
    for (int i = 0; i < count; ++i) {
        IrItem item;
        item.id = QStringLiteral("ir%1").arg(i);
        item.title = QStringLiteral("決算%1").arg(i);
        item.priority = i % 2 ? "high" : "normal";
        items << item;
    }
    return items;
}

// Gives the window's IR feed `count` unread items, as a poll after the
// first (baseline) one would.
void giveUnreadIr(Application& w, int count)
{
    // The empty list uses up the baseline. Without it the items would themselves be the first
    // list, and the unread counts the tests expect rely on their coming second.
    w.feeds()->applyIrItems({});
    w.feeds()->applyIrItems(irItems(count));
}

// Builds a reply with ids n0, n1 and so on, without priority, body, time or link. A count of 0
// gives an empty but well-formed list. Replies of different lengths share their first ids.
QByteArray notices(int count, const QByteArray& type = "update")
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += (i ? "," : "") + QByteArray("{\"id\": \"n") + QByteArray::number(i) +
                 "\", \"type\": \"" + type + "\", \"title\": \"News " + QByteArray::number(i) +
                 "\"}";
    return "{\"items\": [" + items + "]}";
}

// Searches the dialog afresh at each call, so a retrying check sees cards that were added since
// its last try.
QList<QFrame*> cards(QDialog* dialog)
{
    return dialog->findChildren<QFrame*>(QStringLiteral("centreCard"));
}

// Expects exactly one note. Any other number comes back as a text such as "<0 notes>", which a
// test can compare with to show that no note is left, and which names the count when a check
// fails.
QString noteText(QDialog* dialog)
{
    const auto notes = dialog->findChildren<QLabel*>(QStringLiteral("centreNote"));
    return notes.size() == 1 ? notes[0]->text() : QStringLiteral("<%1 notes>").arg(notes.size());
}

// The colour a label's text is drawn in, once its style is applied.
QColor textColour(QLabel* label)
{
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

// Goes through the real button instead of calling accept() or reject(), so the button's own wiring
// is tested as well.
void clickClose(QDialog* dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("centreClose")),
                      Qt::LeftButton);
}

} // namespace

// Opening a centre blocks until its dialog closes, so each test arms whenCentreRuns() first and
// opens the centre second. Checks inside the callback see the running dialog; those after the
// opening call see what closing left behind, such as read marks, badges and released widgets.
class TestCentres : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Answers only the news feed; each test starts from three notices.
    RoutedServer server;

    // Hides the free function of the same name, so the call inside has to be qualified to reach
    // it.
    std::unique_ptr<Application> makeWindow()
    {
        return tickora::test::makeWindow(windowOptions(dir.filePath("none.json"), true));
    }

    // Runs `inspect` on the next centre of `w` once its dialog is running;
    // `inspect` must close it (or leave that to the program).
    void whenCentreRuns(Application& w, std::function<void(QDialog*)> inspect)
    {
        // connect() returns its handle only after the slot has been made, yet the slot must
        // disconnect itself. The shared pointer gives the slot access to the handle and keeps it
        // alive after this function returns.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(w.centres(), &tickora::shell::CentreController::centreOpened, this,
                              [connection, inspect](QDialog* d) {
                                  // Disconnecting before the inspection runs lets `inspect` arm
                                  // another call for a nested centre without being called for that
                                  // one itself.
                                  QObject::disconnect(*connection);
                                  QTimer::singleShot(0, d, [d, inspect] { inspect(d); });
                              });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startWindowTests(dir));
        QVERIFY(server.listen());
    }

    // Starts each test from cleared settings and three notices. A test that needs another reply
    // sets the same path again before it opens the centre.
    void init()
    {
        clearStoredSettings();
        server.reset();
        server.serve(kNewsPath, 200, notices(3));
    }

    void theIrCentreShowsThirtyAndMarksAllRead()
    {
        auto w = makeWindow();
        giveUnreadIr(*w, 45);
        QCOMPARE(w->window()->header()->bellButton()->text(), QStringLiteral("🔔45"));
        // Counted before the dialog exists, so the same number afterwards shows that the window
        // has no extra child left.
        const int childrenBefore = w->window()->children().size();
        bool inspected = false;
        whenCentreRuns(*w, [&](QDialog* d) {
            // Checks inside the callback prove nothing if the callback never runs; the flag is
            // tested after the centre has closed.
            inspected = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("ORVI Tickora｜重要IR"));
            QCOMPARE(d->size(), QSize(460, 420));
            QVERIFY(d->isModal());
            QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(d->findChild<QLabel*>("centreHeading")->text(),
                     QStringLiteral("🔥 重要IR速報"));
            QCOMPARE(textColour(d->findChild<QLabel*>("centreHeading")),
                     QColor(themeColour(Theme::Light, "strong")));
            QCOMPARE(d->findChild<QLabel*>("centreSubtitle")->text(),
                     QStringLiteral("重要度85点以上｜ORIVEX"));
            // The first screen at once, the rest right after.
            QVERIFY(!cards(d).isEmpty());
            // Thirty of the 45 items get a card. The count is retried because the later cards are
            // added while the event loop runs.
            QTRY_COMPARE(cards(d).size(), 30);
            // Item 1 is the first odd one and so the first with "high" priority.
            QCOMPARE(cards(d)[1]->findChild<QLabel*>("cardMeta")->text(), QStringLiteral("🔴 HIGH"));
            QCOMPARE(cards(d)[1]->findChild<QLabel*>("cardTitle")->text(), QStringLiteral("決算1"));
            // Read before the dialog shows.
            QCOMPARE(w->window()->header()->bellButton()->text(), QStringLiteral("🔔"));
            QCOMPARE(w->window()->edgeTab()->button()->text(), QStringLiteral("OV"));
            // ir44 is the last of the 45 items and lies beyond the thirty shown, so the read
            // marking covers the whole list and not just the visible cards.
            QVERIFY(storedText("ir/read_ids").contains(QStringLiteral("\"ir44\"")));
            clickClose(d);
        });
        w->centres()->openIrCentre();
        QVERIFY(inspected);
        QVERIFY(w->window()->isVisible());                        // restored from wherever it was
        QCOMPARE(w->window()->children().size(), childrenBefore); // the dialog is released
        QVERIFY(w->window()->findChildren<QDialog*>().isEmpty());
    }

    void anEmptyIrCentreStillWritesAndRefreshes()
    {
        auto w = makeWindow();
        // The tooltip has its starting text here. It differs after the visit, which shows that the
        // badges are refreshed even when there was nothing to mark.
        QCOMPARE(w->window()->header()->bellButton()->toolTip(), QStringLiteral("重要IR"));
        whenCentreRuns(*w, [](QDialog* d) {
            QCOMPARE(noteText(d), QStringLiteral("現在、新しい重要IRはありません。"));
            QVERIFY(cards(d).isEmpty());
            d->reject(); // closing any other way ends it too
        });
        w->centres()->openIrCentre();
        // An empty array, not an absent value: the read list is written even without items.
        QCOMPARE(storedText("ir/read_ids"), QStringLiteral("[]"));
        QCOMPARE(w->window()->header()->bellButton()->toolTip(),
                 QStringLiteral("重要IR / ORIVEX NEWS"));
    }

    // The two items of the first list are marked read as the centre opens. The replacement of ten
    // items has the same ids ir0 and ir1 at its start, so 10 - 2 = 8 stay unread, while the open
    // dialog keeps its two cards.
    void theIrCentreIsASnapshot()
    {
        auto w = makeWindow();
        giveUnreadIr(*w, 2);
        whenCentreRuns(*w, [&](QDialog* d) {
            w->feeds()->applyIrItems(irItems(10)); // a poll replaces the list during the visit
            QCOMPARE(cards(d).size(), 2);
            clickClose(d);
        });
        w->centres()->openIrCentre();
        QCOMPARE(w->window()->header()->bellButton()->text(),
                 QStringLiteral("🔔8")); // the new ones stay unread
    }

    void theNewsCentreLoadsShowsAndMarksReadOnClose()
    {
        QList<HttpResponder> held;
        // Keeps a copy of the responder and sends nothing, so the request stays open and the
        // loading note can be checked before the test itself answers.
        server.route(kNewsPath, [&held](const HttpRequest&, HttpResponder& r) { held << r; });
        auto w = makeWindow();
        whenCentreRuns(*w, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("ORVI Tickora｜ORIVEX NEWS"));
            QCOMPARE(d->size(), QSize(500, 500));
            QCOMPARE(noteText(d), QStringLiteral("NEWSを取得しています…"));
            // Waits until the request has reached the server; before that there is no responder to
            // answer with.
            QTRY_COMPARE(held.size(), 1);
            held[0].respond(200, notices(4));
            QTRY_COMPARE(cards(d).size(), 4);
            // The reply names no priority, and the card shows NORMAL for it. The second part is
            // the label for the type "update".
            QCOMPARE(cards(d)[0]->findChild<QLabel*>("cardMeta")->text(),
                     QStringLiteral("🟠 NORMAL｜新機能・アップデート"));
            QCOMPARE(w->feeds()->newsItems().size(), 4);
            clickClose(d);
        });
        w->centres()->openNewsCentre();
        // The ids are stored by the time the opening call returns, and the news button carries no
        // count.
        QCOMPARE(storedText("notice/read_ids"), QStringLiteral("[\"n0\", \"n1\", \"n2\", \"n3\"]"));
        QCOMPARE(w->window()->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS"));
        QVERIFY(storedText("notice/seen_ids").isEmpty()); // the centre never marks seen
        QVERIFY(!w->feeds()->store().newsBaselineInitialized);
    }

    // The note column has three forms: empty means that no note may remain, a trailing * means
    // that only the beginning is compared, and anything else must match exactly.
    void newsCentreReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("cardCount");
        QTest::addColumn<QString>("note"); // empty: no note expected
        QTest::newRow("HTTP 500") << 500 << QByteArray("{}") << 0
                                  << QString("NEWSを取得できませんでした: *");
        QTest::newRow("bad envelope")
            << 200 << QByteArray(R"({"ok": false, "items": []})") << 0
            << QStringLiteral("NEWSを取得できませんでした: NEWSデータ形式が不正です。");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 0
                                  << QString("NEWSを取得できませんでした: *");
        // All three notices are dropped because of their type, so a valid reply still ends in the
        // note for an empty list.
        QTest::newRow("only important IR") << 200 << notices(3, "IMPORTANT_IR") << 0
                                           << QStringLiteral("現在、新しいお知らせはありません。");
        // Of 200 notices served, 50 are kept, both as cards and in the feed's list.
        QTest::newRow("200 items") << 200 << notices(200) << 50 << QString();
    }
    void newsCentreReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, cardCount);
        QFETCH(QString, note);
        server.serve(kNewsPath, status, body);
        auto w = makeWindow();
        // One earlier item tells the outcomes apart: after a failure the list still has this 1
        // item, while a valid reply without usable notices leaves 0.
        w->feeds()->applyNewsItems(
            {tickora::market::NewsItem{"old", "Old", "", "", "normal", "", "ORIVEX NEWS", ""}});
        const bool fails = note.startsWith(QStringLiteral("NEWSを取得できませんでした"));
        whenCentreRuns(*w, [&](QDialog* d) {
            // Either outcome ends the wait: a note with another text, or no note at all, for which
            // noteText() returns "<0 notes>".
            QTRY_VERIFY(noteText(d) != QStringLiteral("NEWSを取得しています…"));
            QTRY_COMPARE(cards(d).size(), cardCount);
            if (note.isEmpty()) {
                QCOMPARE(noteText(d), QStringLiteral("<0 notes>"));
            } else if (note.endsWith('*')) {
                // chopped(1) removes the * so that only the fixed beginning is compared.
                QVERIFY2(noteText(d).startsWith(note.chopped(1)), qPrintable(noteText(d)));
                // The fixed beginning is one character shorter than the pattern, so a longer text
                // must carry at least two more characters, the reason for the failure.
                QVERIFY(noteText(d).size() > note.size());
            } else {
                QCOMPARE(noteText(d), note);
            }
            if (fails) {
                auto* label = d->findChild<QLabel*>("centreNote");
                QVERIFY(label->wordWrap());
                QCOMPARE(textColour(label), QColor(themeColour(Theme::Light, "error")));
            }
            clickClose(d);
        });
        w->centres()->openNewsCentre();
        // A failure leaves the list as it was, and it is marked read on close.
        QCOMPARE(w->feeds()->newsItems().size(), fails ? 1 : cardCount);
        // No count in any row: the new items, or after a failure the old one, have been marked
        // read on closing.
        QCOMPARE(w->window()->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS"));
    }

    // Sends markup in both title and body. Every label of the card must use the plain text format,
    // since a label that detects rich text would render the tags instead of showing them.
    void serviceTextsArePlainText()
    {
        server.route(kNewsPath, [](const HttpRequest&, HttpResponder& r) {
            r.respond(200, "{\"items\": [{\"id\": \"h\", \"title\": \"<b>bold</b><img src=x>\", "
                           "\"body\": \"<a href=https://evil.example>click</a>\", "
                           "\"url\": \"HTTPS://x.example\"}]}");
        });
        auto w = makeWindow();
        whenCentreRuns(*w, [](QDialog* d) {
            QTRY_COMPARE(cards(d).size(), 1);
            for (QLabel* label : cards(d)[0]->findChildren<QLabel*>())
                QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(cards(d)[0]->findChild<QLabel*>("cardTitle")->text(),
                     QStringLiteral("<b>bold</b><img src=x>"));
            QVERIFY(!cards(d)[0]->findChild<QPushButton*>("cardLink")); // upper-case scheme
            clickClose(d);
        });
        w->centres()->openNewsCentre();
    }

    void aLinkOpensInTheBrowserAndTheDialogStays()
    {
        server.route(kNewsPath, [](const HttpRequest&, HttpResponder& r) {
            // The time is sent as "published_at" here, and the card must show it under that
            // spelling too.
            r.respond(200, "{\"items\": [{\"id\": \"l\", \"title\": \"L\", "
                           "\"url\": \"https://news.example/l\", "
                           "\"published_at\": \"2026-12-16 09:30\", \"body\": \"B\"}]}");
        });
        auto w = makeWindow();
        // Must exist before the click, so that the page is recorded in `opened`. It is declared
        // outside the callback because the result is read after the dialog has closed.
        UrlCatcher catcher(QStringLiteral("https"));
        whenCentreRuns(*w, [&](QDialog* d) {
            QTRY_COMPARE(cards(d).size(), 1);
            QCOMPARE(cards(d)[0]->findChild<QLabel*>("cardTime")->text(),
                     QStringLiteral("2026-12-16 09:30"));
            auto* link = cards(d)[0]->findChild<QPushButton*>("cardLink");
            QVERIFY(link);
            QCOMPARE(link->text(), QStringLiteral("詳細を見る →"));
            QTest::mouseClick(link, Qt::LeftButton);
            QVERIFY(d->isVisible());
            clickClose(d);
        });
        w->centres()->openNewsCentre();
        // Comparing the whole list also shows that one click opened the page just once.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://news.example/l")});
    }

    // A link no browser opens is said in the dialog, which covers the
    // window, and on the status line; the address goes to the clipboard.
    void aLinkTheBrowserRefusesIsSaidAndCopied()
    {
        if (!desktopRefusesUncaughtPages())
            QSKIP("only the offscreen platform refuses every page");
        server.route(kNewsPath, [](const HttpRequest&, HttpResponder& r) {
            r.respond(200, "{\"items\": [{\"id\": \"l\", \"title\": \"L\", "
                           "\"url\": \"http://news.example/l\"}]}");
        });
        auto w = makeWindow();
        // A known text in the clipboard beforehand shows that the address found there later was
        // put there by the click.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        bool looked = false;
        whenCentreRuns(*w, [&](QDialog* d) {
            QTRY_COMPARE(cards(d).size(), 1);
            // The label exists from the start and stays hidden until a link fails, so it can be
            // looked up before the click.
            auto* failure = d->findChild<QLabel*>(QStringLiteral("centreLinkFailure"));
            QVERIFY(failure);
            QVERIFY(!failure->isVisible());
            QTest::mouseClick(cards(d)[0]->findChild<QPushButton*>("cardLink"), Qt::LeftButton);
            QVERIFY(d->isVisible());
            QVERIFY(failure->isVisible());
            QCOMPARE(failure->text(), kBrowserFailed);
            QCOMPARE(failure->textFormat(), Qt::PlainText);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://news.example/l"));
            // Set after the last check, so it stays false if one of them fails and returns early
            // from the callback.
            looked = true;
            clickClose(d);
        });
        w->centres()->openNewsCentre();
        QVERIFY(looked);
        QCOMPARE(w->window()->panel()->status()->text(), kBrowserFailed);
    }

    void aReplyAfterTheDialogClosedStillReplacesTheList()
    {
        QList<HttpResponder> held;
        server.route(kNewsPath, [&held](const HttpRequest&, HttpResponder& r) { held << r; });
        auto w = makeWindow();
        // A QPointer turns null when its object is destroyed, so the release of the dialog can be
        // tested without touching freed memory.
        QPointer<QDialog> dialog;
        whenCentreRuns(*w, [&](QDialog* d) {
            dialog = d;
            // Closing only after the request has arrived makes sure that a reply is still
            // outstanding when the dialog goes away.
            QTRY_COMPARE(held.size(), 1);
            clickClose(d);
        });
        w->centres()->openNewsCentre();
        QVERIFY(!dialog); // released once closed
        QCOMPARE(w->window()->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS"));
        // The dialog no longer exists at this point, so the reply can only reach the feed's list.
        held[0].respond(200, notices(2));
        QTRY_COMPARE(w->feeds()->newsItems().size(), 2);
        // The late reply does not refresh the badges; the next refresh (here
        // the IR centre's read marking) counts the new ones.
        QCOMPARE(w->window()->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS"));
        // Opening the IR centre just triggers a badge refresh. The two late notices were never
        // shown or marked, so the count becomes 2.
        whenCentreRuns(*w, [](QDialog* d) { clickClose(d); });
        w->centres()->openIrCentre();
        QCOMPARE(w->window()->panel()->newsButton()->text(), QStringLiteral("ORIVEX NEWS (2)"));
    }

    // IR wins whenever it has unread items and also when nothing is unread. News opens only when
    // it alone has some.
    void theBellChooses_data()
    {
        QTest::addColumn<int>("irUnread");
        QTest::addColumn<int>("newsUnread");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing unread") << 0 << 0 << QStringLiteral("ORVI Tickora｜重要IR");
        QTest::newRow("only news") << 0 << 2 << QStringLiteral("ORVI Tickora｜ORIVEX NEWS");
        QTest::newRow("IR and news") << 1 << 2 << QStringLiteral("ORVI Tickora｜重要IR");
        QTest::newRow("only IR") << 3 << 0 << QStringLiteral("ORVI Tickora｜重要IR");
    }
    void theBellChooses()
    {
        QFETCH(int, irUnread);
        QFETCH(int, newsUnread);
        QFETCH(QString, title);
        auto w = makeWindow();
        // With a count of 0 this applies the empty list twice, which leaves the bell without
        // unread IR.
        giveUnreadIr(*w, irUnread);
        // The first news list is a baseline: seen, but not read.
        QList<tickora::market::NewsItem> newsItems;
        for (int i = 0; i < newsUnread; ++i)
            newsItems << tickora::market::NewsItem{QString::number(i), "N", "", "",
                                                   "normal",           "",  "", ""};
        w->feeds()->applyNewsItems(newsItems);
        QString opened;
        whenCentreRuns(*w, [&](QDialog* d) {
            opened = d->windowTitle();
            clickClose(d);
        });
        // The click returns only after the centre has closed, so `opened` is already set on the
        // next line. It stays empty if no centre opened.
        QTest::mouseClick(w->window()->header()->bellButton(), Qt::LeftButton);
        QCOMPARE(opened, title);
    }

    void theNewsButtonAndTheTrayEntriesOpenTheCentres()
    {
        auto w = makeWindow();
        QStringList opened;
        const auto record = [&](QDialog* d) {
            opened << d->windowTitle();
            clickClose(d);
        };
        // Each arming serves a single centre, so it is repeated before each of the three openings.
        whenCentreRuns(*w, record);
        QTest::mouseClick(w->window()->panel()->newsButton(), Qt::LeftButton);
        whenCentreRuns(*w, record);
        w->tray()->irCentreAction()->trigger();
        whenCentreRuns(*w, record);
        w->tray()->newsCentreAction()->trigger();
        QCOMPARE(opened, QStringList({"ORVI Tickora｜ORIVEX NEWS", "ORVI Tickora｜重要IR",
                                      "ORVI Tickora｜ORIVEX NEWS"}));
    }

    void oneCentreOpenedFromTheTrayWhileTheOtherRuns()
    {
        auto w = makeWindow();
        giveUnreadIr(*w, 1);
        QStringList order;
        whenCentreRuns(*w, [&](QDialog* ir) {
            order << "ir open";
            // Armed from inside the running IR dialog. The outer connection is already gone, so
            // only this inner callback sees the news centre.
            whenCentreRuns(*w, [&](QDialog* newsDialog) {
                order << "news open";
                QTRY_COMPARE(cards(newsDialog).size(), 3);
                clickClose(newsDialog);
            });
            w->tray()->newsCentreAction()->trigger(); // a nested run on top of this one
            // trigger() returns once the nested dialog has ended, which fixes this entry after
            // "news open". The outer dialog is still running and is closed last.
            order << "news closed";
            clickClose(ir);
        });
        w->centres()->openIrCentre();
        QCOMPARE(order, QStringList({"ir open", "news open", "news closed"}));
        QVERIFY(w->window()->findChildren<QDialog*>().isEmpty());
        // The news centre marks its three notices read even though it ran inside another dialog's
        // loop.
        QCOMPARE(storedText("notice/read_ids"), QStringLiteral("[\"n0\", \"n1\", \"n2\"]"));
    }

    void manyOpeningsLeaveNothingBehind()
    {
        auto w = makeWindow();
        giveUnreadIr(*w, 30);
        // Counts all descendants, not just direct children, once the window and its feed are set
        // up. What exists from then on is not mistaken for a leftover.
        const int before = w->window()->findChildren<QObject*>().size();
        // Twenty rounds with two centres each make forty openings, so even one object left per
        // visit shows clearly in the count.
        for (int i = 0; i < 20; ++i) {
            whenCentreRuns(*w, [](QDialog* d) { clickClose(d); });
            w->centres()->openIrCentre();
            whenCentreRuns(*w, [](QDialog* d) {
                // Waiting for the cards lets each reply arrive before closing, so no request is
                // pending when the objects are counted.
                QTRY_COMPARE(cards(d).size(), 3);
                clickClose(d);
            });
            w->centres()->openNewsCentre();
        }
        // Objects released with deleteLater() wait for an event loop to delete them. The test does
        // not return to one before counting, so their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->window()->findChildren<QObject*>().size(), before);
    }

    // Last: it ends the application's event loop, as the tray's quit entry does.
    void quittingWhileTheNewsCentreRunsStillMarksRead()
    {
        auto w = makeWindow();
        whenCentreRuns(*w, [&](QDialog* d) {
            QTRY_COMPARE(cards(d).size(), 3);
            // Nothing closes the dialog by hand here; the quit entry alone has to end it.
            tickora::test::menuEntry(w->tray()->menu(), QStringLiteral("Tickoraを終了"))->trigger();
        });
        // quit() only acts on a running application loop; it then ends every
        // loop, the dialog's included.
        QTimer::singleShot(0, w.get(), [&w] { w->centres()->openNewsCentre(); });
        // Runs the timer above, which opens the centre inside this loop. It returns 0 after an
        // ordinary quit, and the dialog's own loop has to end first.
        QCOMPARE(QApplication::exec(), 0);
        // The notices are marked read although the close button was never used.
        QCOMPARE(storedText("notice/read_ids"), QStringLiteral("[\"n0\", \"n1\", \"n2\"]"));
        QVERIFY(!w->tray()->icon()->isVisible());
        QVERIFY(w->window()->findChildren<QDialog*>().isEmpty());
    }
};

// Provides main() for this one test class. The moc output is included after it because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCentres)
#include "tst_centres.moc"
