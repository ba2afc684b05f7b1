// Suggestions in the real window: typing lists companies under the search
// field, and choosing one searches its code over the real network stack,
// against a loopback server the test controls.
#include "routed_server.h"
#include "settings.h"
#include "shell/quote/suggestion_popup.h"
#include "typing.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using tickora::app::Application;
using tickora::httpd::HttpRequest;
using tickora::httpd::HttpResponder;
using namespace tickora::test;

namespace {

const QByteArray kFixture = R"([
  {"code": "1001", "name": "株式会社アオバホールディングス", "aliases": ["アオバ"]},
  {"code": "1002", "name": "アオバ電機"},
  {"code": "1005", "name": "アオバ電工", "symbol": "1005.X"},
  {"name": "アオバ無番"},
  {"code": "7203", "name": "トヨタ自動車"}
])";

} // namespace

class TestWindowSuggestions : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString masterPath;
    RoutedServer server;

    // A shown, active window with the focus in its search field.
    std::unique_ptr<Application> shownWindow(const QString& path)
    {
        auto w = makeWindow(windowOptions(path));
        w->show();
        // Activation is only requested here and comes later through the event loop. The focus set
        // next takes effect once the window is active, which is what ready() waits for.
        w->window()->activateWindow();
        w->window()->panel()->searchInput()->setFocus();
        return w;
    }
    static bool ready(Application& w)
    {
        // The wait has to come first: it runs the event loop until the window is active or a
        // timeout passes, and hasFocus() is false in a window that is not active.
        return QTest::qWaitForWindowActive(w.window()) &&
               w.window()->panel()->searchInput()->hasFocus();
    }

private slots:
    void initTestCase()
    {
        // A failed QVERIFY in initTestCase makes Qt Test skip the test functions, so none of them
        // runs without its master file or server.
        QVERIFY(startWindowTests(dir));
        masterPath = writeMaster(dir.filePath("master.json"), kFixture);
        QVERIFY(server.listen());
    }

    void init()
    {
        // No company comes back from an earlier test's window.
        clearStoredSettings();
        server.reset();
        server.serve("/api/quote", 200,
                     R"({"price": 2850, "prev": 2800, "updatedAt": "2024-05-31 15:00"})");
        server.serve("/api/stock-vote", 200, R"({"buy_pct": 60, "sell_pct": 40, "total": 10})");
    }

    // The test reads "how" itself: each "Down" is one key press, and the number after "click " is
    // a row counted from 0, so "click 2" is the third row, 1005.
    void choosingSearchesTheCode_data()
    {
        QTest::addColumn<QString>("how"); // keys pressed, or "click N"
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("quoteTarget");
        QTest::newRow("Down, Enter") << "Down"
                                     << "1001" << QStringLiteral("株式会社アオバホールディングス")
                                     << QByteArray("/api/quote?symbol=1001.T");
        QTest::newRow("Down, Down, Enter")
            << "Down Down"
            << "1002" << QStringLiteral("アオバ電機") << QByteArray("/api/quote?symbol=1002.T");
        QTest::newRow("a click on the third")
            << "click 2"
            << "1005" << QStringLiteral("アオバ電工") << QByteArray("/api/quote?symbol=1005.X");
    }
    void choosingSearchesTheCode()
    {
        QFETCH(QString, how);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QByteArray, quoteTarget);
        auto w = shownWindow(masterPath);
        QVERIFY(ready(*w));
        QLineEdit* field = w->window()->panel()->searchInput();
        commitText(field, QStringLiteral("アオバ"));
        // The company without a code cannot be searched by one.
        QCOMPARE(
            w->suggestions()->texts(),
            (QStringList{QStringLiteral("1001 株式会社アオバホールディングス"),
                         QStringLiteral("1002 アオバ電機"), QStringLiteral("1005 アオバ電工")}));

        if (how.startsWith(QLatin1String("click "))) {
            QListWidget* list = w->suggestions()->list();
            // Both the rectangle and the click are in the viewport's coordinates, so the event
            // goes to the viewport and not to the list. mid(6) drops the six characters of "click
            // ".
            const QRect line = list->visualItemRect(list->item(how.mid(6).toInt()));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        } else {
            // The keys go to the field, which keeps the focus while the list is open. No row is
            // chosen at first: one Down reaches 1001, two reach 1002.
            for (int i = 0; i < int(how.count(QLatin1String("Down"))); ++i)
                QTest::keyClick(field, Qt::Key_Down);
            QTest::keyClick(field, Qt::Key_Return);
        }

        // The search ran for the code, exactly as if it had been typed.
        QVERIFY(!w->suggestions()->isVisible());
        // Code and name come from the local master, so they are compared without waiting; only the
        // price has to arrive from the server.
        QCOMPARE(field->text(), code);
        QCOMPARE(w->window()->panel()->companyCode()->text(), code);
        QCOMPARE(w->window()->panel()->companyName()->text(), name);
        QTRY_COMPARE(w->window()->panel()->price()->text(), QStringLiteral("2,850"));
        const auto quotes = server.requestsTo("/api/quote");
        QCOMPARE(quotes.size(), 1);
        QCOMPARE(quotes[0].target, quoteTarget);
    }

    void enterWithoutAChoiceSearchesTheText()
    {
        auto w = shownWindow(masterPath);
        QVERIFY(ready(*w));
        QLineEdit* field = w->window()->panel()->searchInput();
        // Both アオバ電機 and アオバ電工 contain this text. With no row chosen, Enter leaves the decision to
        // the master, which gives 1002.
        commitText(field, QStringLiteral("アオバ電"));
        QVERIFY(w->suggestions()->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!w->suggestions()->isVisible());
        // What the master resolves the text to; the field then shows its code.
        QCOMPARE(w->window()->panel()->companyName()->text(), QStringLiteral("アオバ電機"));
        QCOMPARE(field->text(), QStringLiteral("1002"));
        QTRY_COMPARE(server.requestCount("/api/quote"), 1);
        QCOMPARE(server.requestsTo("/api/quote")[0].target, QByteArray("/api/quote?symbol=1002.T"));
        // The code the program put into the field suggests nothing.
        QVERIFY(!w->suggestions()->isVisible());
    }

    // A search that finds nothing says so as it always has, and the list
    // stays open with what the text may have meant: one click, or Down and
    // Enter, searches it.
    void aFailedSearchKeepsTheCandidates_data()
    {
        QTest::addColumn<bool>("byButton"); // the search button, or Enter
        QTest::addColumn<bool>("byClick");  // a click on the line, or Down and Enter
        QTest::newRow("Enter, then a click") << false << true;
        QTest::newRow("Enter, then Down and Enter") << false << false;
        QTest::newRow("the button, then a click") << true << true;
        QTest::newRow("the button, then Down and Enter") << true << false;
    }
    void aFailedSearchKeepsTheCandidates()
    {
        QFETCH(bool, byButton);
        QFETCH(bool, byClick);
        auto w = shownWindow(masterPath);
        QVERIFY(ready(*w));
        tickora::shell::QuotePanel* panel = w->window()->panel();
        QLineEdit* field = panel->searchInput();
        commitText(field, QStringLiteral("トヨダ"));
        const QStringList toyota{QStringLiteral("7203 トヨタ自動車")};
        QCOMPARE(w->suggestions()->texts(), toyota);

        if (byButton)
            QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(panel->status()->text(),
                 QStringLiteral("企業名を特定できません。証券コードを入力してください。"));
        QCOMPARE(field->text(), QStringLiteral("トヨダ"));
        QVERIFY(!w->quotes()->company());
        // Under the message, which can be read, once the window has made
        // room for it (it wraps, and the window grows).
        QLabel* status = panel->status();
        QTRY_COMPARE(w->suggestions()->y(), status->mapToGlobal(QPoint(0, status->height())).y());
        QTest::qWait(50);
        QVERIFY(w->suggestions()->isVisible());
        QCOMPARE(w->suggestions()->texts(), toyota);
        QCOMPARE(w->suggestions()->x(), field->mapToGlobal(QPoint(0, 0)).x());
        QVERIFY(field->hasFocus());

        if (byClick) {
            QListWidget* list = w->suggestions()->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        } else {
            QTest::keyClick(field, Qt::Key_Down);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QVERIFY(!w->suggestions()->isVisible());
        QCOMPARE(field->text(), QStringLiteral("7203"));
        QCOMPARE(panel->companyName()->text(), QStringLiteral("トヨタ自動車"));
        QTRY_COMPARE(panel->price()->text(), QStringLiteral("2,850"));
        const auto quotes = server.requestsTo("/api/quote");
        QCOMPARE(quotes.size(), 1);
        QCOMPARE(quotes[0].target, QByteArray("/api/quote?symbol=7203.T"));
    }

    void escapeClosesAndKeepsTheText()
    {
        auto w = shownWindow(masterPath);
        QVERIFY(ready(*w));
        QLineEdit* field = w->window()->panel()->searchInput();
        commitText(field, QStringLiteral("アオバ"));
        // A row is chosen before Escape to show that moving through the list leaves the typed text
        // in the field.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!w->suggestions()->isVisible());
        QCOMPARE(field->text(), QStringLiteral("アオバ"));
        // No company means that Escape started no search.
        QVERIFY(!w->quotes()->company());
        QVERIFY(w->window()->isVisible());
    }

    void withoutAMasterNothingIsSuggested()
    {
        auto w = shownWindow(dir.filePath("nowhere.json"));
        QVERIFY(ready(*w));
        QLineEdit* field = w->window()->panel()->searchInput();
        commitText(field, QStringLiteral("アオバ"));
        // These keys are added after the committed text, which makes アオバ1001, the text Enter must
        // leave untouched below.
        QTest::keyClicks(field, "1001");
        QVERIFY(!w->suggestions()->isVisible());
        QTest::keyClick(field, Qt::Key_Down);
        QVERIFY(!w->suggestions()->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("企業マスターを読み込めないため検索できません。"));
        QCOMPARE(field->text(), QStringLiteral("アオバ1001"));
        QVERIFY(!w->quotes()->company());
    }
};

QTEST_MAIN(TestWindowSuggestions)
#include "tst_window_suggestions.moc"
