/*
 * Builds the real application window inside the test process and checks what a user meets: the
 * first screen, searching by name or code, the keyboard, hiding against quitting, the names a
 * screen reader gets, and the end of the session. The tests write small company masters into one
 * temporary folder and build their own window over such a file. They then act through search(),
 * clicks or key presses and read the result back from the panel's widgets and from quotes().
 * initTestCase has to come first, because it sets up the folder and the service origin before a
 * window exists. Tests with a _data twin run once per row.
 */
#include "settings.h"
#include "shell/theme/style.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using tickora::app::Application;
using namespace tickora::test;

namespace {

// The first screen names Windows only there.
#ifdef Q_OS_WIN
const QString kStartText = QStringLiteral("Windows常駐版 v0.8｜株価＋重要IR");
const QString kStartCode = QStringLiteral("Windows");
#else
const QString kStartText = QStringLiteral("常駐版 v0.8｜株価＋重要IR");
// Left null, which QString compares as equal to empty, so elsewhere the code label has to start
// blank.
const QString kStartCode;
#endif

// Each record covers one case the searches below rely on: アオバ is an alias of 1001 but also begins
// the name of 1002, 130A has a letter in its code, 2001 has no name, and the last record has no
// code.
const QByteArray kFixture = R"([
  {"code": "1001", "name": "株式会社アオバホールディングス", "aliases": ["アオバ"]},
  {"code": "1002", "name": "アオバ電機", "aliases": []},
  {"code": "130A", "name": "ミドリグループ", "aliases": ["ミドリG"]},
  {"code": "2001", "aliases": ["ナナシ"]},
  {"name": "コードナシ商事"}
])";

} // namespace

// The folder belongs to the test object, so the masters written into it last for the whole run.
// Windows are locals of the test functions and go when each one returns.
class TestTickoraWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString writeMaster(const QString& name, const QByteArray& bytes)
    {
        // The qualification is needed: this member hides the namespace function of the same name,
        // and with the same argument types an unqualified call would recurse into itself.
        return tickora::test::writeMaster(dir.filePath(name), bytes);
    }

    std::unique_ptr<Application> makeWindow(const QString& masterPath)
    {
        return tickora::test::makeWindow(windowOptions(masterPath));
    }

    std::unique_ptr<Application> fixtureWindow()
    {
        // The file is written anew for each window, under the same name.
        return makeWindow(writeMaster("fixture.json", kFixture));
    }

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails.
    void initTestCase()
    {
        QVERIFY(startWindowTests(dir));
        // Searches send requests; keep them on this machine (a closed port).
        qputenv("TICKORA_SERVICE_ORIGIN", "http://127.0.0.1:9");
    }

    // The window is built but not shown, so these are the values it has from construction alone,
    // before any search.
    void initialState()
    {
        auto w = fixtureWindow();
        QCOMPARE(w->window()->windowTitle(), QStringLiteral("ORVI Tickora for Windows"));
        // Masking first means the three flags must all be set, while other flags the platform adds
        // do not matter.
        QCOMPARE(w->window()->windowFlags() &
                     (Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
                 Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
        QVERIFY(w->window()->testAttribute(Qt::WA_TranslucentBackground));
        // Equal minimum and maximum fix the width at 320; the height is left open.
        QCOMPARE(w->window()->minimumWidth(), 320);
        QCOMPARE(w->window()->maximumWidth(), 320);
        QVERIFY(w->window()->panel()->searchInput()->text().isEmpty());
        QCOMPARE(w->window()->panel()->searchInput()->placeholderText(),
                 QStringLiteral("例: トヨタ / 7203"));
        QCOMPARE(w->window()->panel()->status()->text(), kStartText);
        QVERIFY(w->window()->panel()->status()->wordWrap());
        QCOMPARE(w->window()->panel()->companyName()->text(), QStringLiteral("ORVI Tickora"));
        QCOMPARE(w->window()->panel()->companyCode()->text(), kStartCode);
        QCOMPARE(w->window()->panel()->price()->text(), QStringLiteral("--"));
        QCOMPARE(w->window()->panel()->change()->text(), QStringLiteral("前日比 --"));
        QVERIFY(w->window()->panel()->updated()->text().isEmpty());
        QCOMPARE(w->window()->panel()->voteResult()->text(),
                 QStringLiteral("買いたい --% / 売りたい --%"));
        QCOMPARE(w->window()->panel()->voteCount()->text(), QStringLiteral("投票数 --"));
        QVERIFY(w->window()->panel()->voteStatus()->text().isEmpty());
        QVERIFY(!w->window()->panel()->voteBuyButton()->isEnabled());
        QVERIFY(!w->window()->panel()->voteSellButton()->isEnabled());
        QVERIFY(!w->window()->panel()->cardButton()->isEnabled());
        QVERIFY(w->window()->panel()->searchButton()->isEnabled());
        QVERIFY(w->window()->panel()->newsButton()->isEnabled());
        QVERIFY(!w->quotes()->company());
        QVERIFY(!w->window()->isVisible());

        // Header buttons share one object name, with their texts, sizes and tooltips.
        struct Expected {
            // Borrowed from the window, so valid only while w lives.
            QPushButton* button;
            QString text;
            QSize size;
            QString tip;
        };
        const Expected header[] = {
            {w->window()->header()->bellButton(),
             QStringLiteral("🔔"),
             {46, 28},
             QStringLiteral("重要IR")},
            {w->window()->header()->stashButton(),
             QStringLiteral("›"),
             {30, 28},
             QStringLiteral("画面右端へ収納")},
            {w->window()->header()->hideButton(),
             QStringLiteral("−"),
             {30, 28},
             QStringLiteral("タスクトレイへ収納")},
        };
        for (const Expected& e : header) {
            QCOMPARE(e.button->objectName(), QStringLiteral("headerButton"));
            QCOMPARE(e.button->text(), e.text);
            // Minimum and maximum are both compared with the one size, so the button can neither
            // shrink nor grow.
            QCOMPARE(e.button->minimumSize(), e.size);
            QCOMPARE(e.button->maximumSize(), e.size);
            QCOMPARE(e.button->toolTip(), e.tip);
        }
        const QStringList names = {"shell",          "header",      "body",         "logo",
                                   "title",          "fieldLabel",  "searchButton", "status",
                                   "result",         "companyName", "muted",        "priceBox",
                                   "price",          "change",      "updated",      "voteBox",
                                   "voteTitle",      "voteResult",  "voteCount",    "voteBuyButton",
                                   "voteSellButton", "voteStatus",  "newsButton",   "cardButton"};
        // Passes if at least one widget bears the name; a failure prints the name that was not
        // found.
        for (const QString& name : names)
            QVERIFY2(w->window()->findChild<QWidget*>(name), qPrintable(name));
        QCOMPARE(w->window()->findChild<QLabel*>("logo")->text(), QStringLiteral("OV"));
        QCOMPARE(w->window()->findChild<QLabel*>("fieldLabel")->text(),
                 QStringLiteral("企業名・証券コード"));
        QCOMPARE(w->window()->findChild<QLabel*>("voteTitle")->text(),
                 QStringLiteral("みんなの評価"));
        const QFont titleFont = w->window()->findChild<QLabel*>("title")->font();
        // QFont reports the family asked for, not the one the system found, so this holds on a
        // machine without Segoe UI. The full list is compared next, so a lost fallback fails too.
        QCOMPARE(titleFont.family(), QStringLiteral("Segoe UI"));
        QCOMPARE(titleFont.families(), tickora::shell::lookFontFamilies());
        QCOMPARE(titleFont.pointSize(), 10);
        QVERIFY(titleFont.bold());
    }

    void brokenMasterStillStarts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + kFixture << false;
        // The cut counts bytes, not characters: 30 bytes reach the opening quote of the first
        // name, three characters take 9 more, and the last byte is the first of the fourth
        // character's three. What is left is neither complete JSON nor whole UTF-8.
        QTest::newRow("truncated") << kFixture.left(40) << false;
        // The byte 0x83 can only continue a UTF-8 sequence, and here it follows a plain quote.
        QTest::newRow("not UTF-8") << QByteArray("[{\"name\": \"\x83\x67\"}]") << false;
    }
    void brokenMasterStillStarts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, missing);
        // For the missing row nothing is written and bytes goes unused; the path simply names no
        // file.
        const QString path =
            missing ? dir.filePath("nowhere.json") : writeMaster("broken.json", bytes);
        auto w = makeWindow(path);
        // Said right after the first frame, which does not wait for the master.
        QSignalSpy firstFrame(w->window(), &tickora::shell::TickoraWindow::firstFrameShown);
        w->show();
        // wait() counts only signals that arrive while it runs the event loop, so the first frame
        // has to be painted from the loop and not inside show().
        QVERIFY(firstFrame.wait());
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("企業マスターを読み込めませんでした。"));
        w->window()->repaint(); // later frames start nothing again
        QCoreApplication::processEvents();
        // Still one after a forced repaint and a round of events, so the signal marks the first
        // frame only.
        QCOMPARE(firstFrame.size(), 1);
        // 1001 is a valid code in the fixture, yet with no master loaded the search has to say why
        // it cannot answer, not that the code is unknown.
        search(*w, "1001");
        QCOMPARE(w->window()->panel()->status()->text(),
                 QStringLiteral("企業マスターを読み込めないため検索できません。"));
        // The refused search leaves the start title and the typed text as they were.
        QCOMPARE(w->window()->panel()->companyName()->text(), QStringLiteral("ORVI Tickora"));
        QCOMPARE(w->window()->panel()->searchInput()->text(), QStringLiteral("1001"));
        QVERIFY(!w->quotes()->company());
    }

    void searchShowsTheCompany_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Matches 1001 by its whole alias, though 1002's name starts with the same letters.
        QTest::newRow("name") << QStringLiteral("アオバ") << "1001"
                              << QStringLiteral("株式会社アオバホールディングス");
        // Full-width digits are typed, and the plain code 1002 is expected back.
        QTest::newRow("full-width code")
            << QStringLiteral("１００２") << "1002" << QStringLiteral("アオバ電機");
        QTest::newRow("lower-case code") << "130a"
                                         << "130A" << QStringLiteral("ミドリグループ");
        // Found by its alias; a fixed text stands in for the name the record lacks.
        QTest::newRow("no name") << QStringLiteral("ナナシ") << "2001"
                                 << QStringLiteral("銘柄名未取得");
        // Only the start of the name is typed. With no code to show, both the field and the code
        // label end up empty.
        QTest::newRow("no code") << QStringLiteral("コードナシ") << ""
                                 << QStringLiteral("コードナシ商事");
    }
    void searchShowsTheCompany()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, name);
        auto w = fixtureWindow();
        search(*w, typed);
        // Checked straight after the search with no waiting: finding the company needs the master
        // only, not a reply from the service.
        QVERIFY(w->quotes()->company());
        // A successful search replaces the typed text with the code, so アオバ turns into 1001 in the
        // field.
        QCOMPARE(w->window()->panel()->searchInput()->text(), code);
        QCOMPARE(w->window()->panel()->companyCode()->text(), code);
        QCOMPARE(w->window()->panel()->companyName()->text(), name);
    }

    void searchButtonSearchesToo()
    {
        auto w = fixtureWindow();
        // Neither the full name nor the alias of 130A, so a partial name has to do.
        w->window()->panel()->searchInput()->setText(QStringLiteral("ミドリ"));
        QTest::mouseClick(w->window()->panel()->searchButton(), Qt::LeftButton);
        QCOMPARE(w->window()->panel()->companyCode()->text(), QStringLiteral("130A"));
    }

    void failedSearchChangesOnlyTheStatus_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString noInput = QStringLiteral("企業名または証券コードを入力してください。");
        const QString unknownCode = QStringLiteral("登録されていない証券コードです。");
        const QString unknownName =
            QStringLiteral("企業名を特定できません。証券コードを入力してください。");
        QTest::newRow("empty") << "" << noInput;
        // U+3000 is the full-width space; it counts as blank like the ordinary ones.
        QTest::newRow("spaces") << QStringLiteral("  \u3000 ") << noInput;
        // Input shaped like a code gets its own message, different from the one for an unknown
        // name.
        QTest::newRow("unknown code") << "9999" << unknownCode;
        QTest::newRow("unknown name") << QStringLiteral("存在しない会社") << unknownName;
        QTest::newRow("emoji") << QStringLiteral("🚀🚀") << unknownName;
        QTest::newRow("control characters") << QStringLiteral("\u0007\u001B") << unknownName;
        QTest::newRow("10,000 characters") << QString(10000, QChar(0x30A2)) << unknownName;
    }
    void failedSearchChangesOnlyTheStatus()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto w = fixtureWindow();
        // A company is found first, so that there is something a failed search could wrongly wipe.
        search(*w, QStringLiteral("アオバ電機"));
        QCOMPARE(w->window()->panel()->companyCode()->text(), QStringLiteral("1002"));
        const QString statusBefore = w->window()->panel()->status()->text();
        // If the status already read like the expected message, the comparison after the second
        // search would prove nothing.
        QVERIFY(statusBefore != message);
        const bool searchEnabledBefore = w->window()->panel()->searchButton()->isEnabled();

        search(*w, typed);
        QCOMPARE(w->window()->panel()->status()->text(), message);
        // The pointer is followed without a check; the comparison of the code above has already
        // ended the test if the first search found nothing.
        QCOMPARE(w->quotes()->company()->code, QStringLiteral("1002"));
        // Unlike after a success, the text stays exactly as typed, spaces and control characters
        // included, so the user can correct it.
        QCOMPARE(w->window()->panel()->searchInput()->text(), typed);
        QCOMPARE(w->window()->panel()->companyName()->text(), QStringLiteral("アオバ電機"));
        QCOMPARE(w->window()->panel()->companyCode()->text(), QStringLiteral("1002"));
        // Compared with the state the first search left, not with a fixed value.
        QCOMPARE(w->window()->panel()->searchButton()->isEnabled(), searchEnabledBefore);
    }

    // Ctrl+F, Ctrl+L and "/" bring the keyboard to the search field with its
    // text selected from anywhere in the window; "/" typed into the field
    // stays there; Escape clears the field.
    void theKeyboardReachesTheSearchField_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F);
        QTest::newRow("Ctrl+L") << QKeySequence(Qt::CTRL | Qt::Key_L);
        QTest::newRow("/") << QKeySequence(Qt::Key_Slash);
    }
    void theKeyboardReachesTheSearchField()
    {
        QFETCH(QKeySequence, keys);
        auto w = fixtureWindow();
        w->show();
        // Shortcuts and keyboard focus work only in the active window, so being exposed is not
        // enough here.
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        QLineEdit* field = w->window()->panel()->searchInput();
        field->setText(QStringLiteral("トヨタ"));
        // Focus goes elsewhere first; otherwise the field might hold it already and the check
        // would pass without the shortcut.
        w->window()->panel()->newsButton()->setFocus();
        QTest::keySequence(w->window(), keys);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QStringLiteral("トヨタ"));
        // Drops the selection and puts the cursor at the end. With the text still selected, the
        // slash would replace it and leave "/" instead of "トヨタ/".
        field->end(false);
        QTest::keyClick(field, Qt::Key_Slash);
        QCOMPARE(field->text(), QStringLiteral("トヨタ/"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(field->text().isEmpty());
    }

    // Tab goes through the controls in the order they stand, top to bottom.
    void tabFollowsTheLayout()
    {
        auto w = fixtureWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        const tickora::shell::QuotePanel* panel = w->window()->panel();
        QWidget* start = w->window()->header()->bellButton();
        // Only the four stops after the bell are compared; the order further down the panel is not
        // checked.
        QList<QWidget*> expected{w->window()->header()->stashButton(),
                                 w->window()->header()->hideButton(), panel->searchInput(),
                                 panel->searchButton()};
        QWidget* at = start;
        for (QWidget* next : expected) {
            // The focus chain links all widgets of the window, labels and containers too. The loop
            // steps over those that take no focus, are hidden or are disabled, as Tab would.
            at = at->nextInFocusChain();
            while (at->focusPolicy() == Qt::NoFocus || !at->isVisibleTo(w->window()) ||
                   !at->isEnabled())
                at = at->nextInFocusChain();
            QCOMPARE(at, next);
        }
    }

    void closeRequestOnlyHides()
    {
        auto w = fixtureWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // close() returns false when the window ignores the close event, yet the window must be
        // gone from the screen.
        QVERIFY(!w->window()->close());
        QVERIFY(!w->window()->isVisible());

        w->window()->restoreFromAnywhere();
        QVERIFY(w->window()->isVisible());
        QTest::mouseClick(w->window()->header()->hideButton(), Qt::LeftButton);
        QVERIFY(!w->window()->isVisible());
        w->window()->restoreFromAnywhere();
        w->window()->restoreFromAnywhere(); // a double click may restore twice
        QVERIFY(w->window()->isVisible());
    }

    void quitAcceptsTheClose()
    {
        auto w = fixtureWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        w->quit();
        // The same call that is refused above: once quit() has been called, the window accepts the
        // event and close() returns true.
        QVERIFY(w->window()->close());
        QVERIFY(!w->window()->isVisible());
    }

    // Labels show master names, stored values and service replies; a label
    // left on automatic format would render such a text as markup. This
    // walks every label, so one added later cannot slip back.
    void everyLabelIsPlainText()
    {
        auto w = fixtureWindow();
        QList<QLabel*> labels = w->window()->findChildren<QLabel*>();
        // The edge tab's labels are collected on their own as well; one found twice would merely
        // be checked twice.
        labels += w->window()->edgeTab()->findChildren<QLabel*>();
        // Without a lower bound, a search that found no labels would let the loop pass having
        // checked nothing.
        QVERIFY(labels.size() >= 12);
        for (const QLabel* label : qAsConst(labels))
            QVERIFY2(label->textFormat() == Qt::PlainText,
                     qPrintable(label->objectName() + u' ' + label->text()));

        // A master name that looks like markup shows as its characters.
        auto tagged = makeWindow(writeMaster(
            "tagged.json", R"([{"code": "1001", "name": "<b>太字</b>商事", "aliases": []}])"));
        search(*tagged, "1001");
        QCOMPARE(tagged->window()->panel()->companyName()->text(),
                 QStringLiteral("<b>太字</b>商事"));
        // The accessible name is checked too, so the markup characters also reach a screen reader
        // unchanged.
        QCOMPARE(QAccessible::queryAccessibleInterface(tagged->window()->panel()->companyName())
                     ->text(QAccessible::Name),
                 QStringLiteral("<b>太字</b>商事"));
    }

    // What a screen reader says for the controls whose text is a sign or a
    // figure.
    void controlsHaveSpokenNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("bell") << "bell" << QStringLiteral("通知を開く");
        QTest::newRow("stash") << "stash" << QStringLiteral("画面の端に寄せる");
        QTest::newRow("hide") << "hide" << QStringLiteral("タスクトレイにしまう");
        QTest::newRow("search field") << "search" << QStringLiteral("企業名または証券コード");
        // No search has been made, so the spoken text carries the placeholder figure along with
        // what it stands for.
        QTest::newRow("price") << "price" << QStringLiteral("現在値 --");
        QTest::newRow("change") << "change" << QStringLiteral("前日比 --");
    }
    void controlsHaveSpokenNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        auto w = fixtureWindow();
        // Rows name controls by key because the widgets exist only once this run's window is
        // built.
        const QHash<QString, QWidget*> controls{{"bell", w->window()->header()->bellButton()},
                                                {"stash", w->window()->header()->stashButton()},
                                                {"hide", w->window()->header()->hideButton()},
                                                {"search", w->window()->panel()->searchInput()},
                                                {"price", w->window()->panel()->price()},
                                                {"change", w->window()->panel()->change()}};
        // A key absent from the hash gives a null widget and so a null interface, which the next
        // check catches.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(controls[control]);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), name);
        QVERIFY(!spoken->text(QAccessible::Description).isEmpty());
    }

    // Log-off and shutdown ask the session to save and then end the process;
    // the window must not refuse as it does an ordinary close request.
    void logOffSavesAndEnds()
    {
        // The signal used below needs a session manager to pass along, so without one the test is
        // skipped rather than failed.
        auto* manager = qApp->findChild<QSessionManager*>();
        if (!manager)
            QSKIP("this Qt build has no session manager");
        auto w = fixtureWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        // From (800, 100), for example, this goes to (763, 111). The stored values can match at
        // the end only if the session's end saved them.
        w->window()->move(w->window()->pos() - QPoint(37, -11)); // somewhere not yet stored

        // Queued so that it fires once exec() is running; emitted earlier, a request to quit would
        // find no loop to end.
        QTimer::singleShot(0, qApp, [manager] { emit qApp->commitDataRequest(*manager); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); }); // never hang here
        // Zero means the program ended the loop by itself; the timer above would give 99.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!w->window()->isVisible());

        // Both coordinates are read back from the stored settings and compared with where the
        // window was moved.
        QCOMPARE(storedValue("window/x").toInt(), w->window()->x());
        QCOMPARE(storedValue("window/y").toInt(), w->window()->y());
    }
};

// Supplies main() with an application object and runs the private slots as tests.
QTEST_MAIN(TestTickoraWindow)
#include "tst_tickora_window.moc"
