// SuggestionPopup on a search field of its own: what it lists for what is
// typed, the keys and the click that choose, and when it closes.
#include "company/company_master.h"
#include "shell/quote/suggestion_popup.h"
#include "typing.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using tickora::company::CompanyMaster;
using tickora::shell::SuggestionPopup;
using tickora::test::commitText;

namespace {

// Exercises SuggestionPopup on a line edit in a real, active window, because the list depends on
// focus and window state. An edit in the field makes the popup look up companies in the master and
// list them as lines of code and name. Keys are sent to the field and clicks to the list; either
// can end in codeChosen, while an Enter without a selection stays the field's own. Host has to be
// ready before anything is typed. The expected lines depend on the entries of this shared fixture,
// so a new similar name can change several tests.
const QByteArray kFixture = R"([
  {"code": "1001", "name": "株式会社アオバホールディングス", "aliases": ["アオバ"]},
  {"code": "1002", "name": "アオバ電機"},
  {"code": "1005", "name": "アオバ電工"},
  {"code": "130A", "name": "ミドリグループ", "aliases": ["ミドリG"]},
  {"code": "2001", "name": "<b>太字</b>商事"},
  {"code": "2002", "aliases": ["ナナシ"]},
  {"code": "8001", "name": "サクラ商事"},
  {"code": "8002", "name": "サクラ工業"},
  {"code": "8003", "name": "サクラ電機"},
  {"code": "8004", "name": "サクラ物産"},
  {"code": "8005", "name": "サクラ製薬"},
  {"code": "8006", "name": "サクラ建設"},
  {"code": "8007", "name": "サクラ運輸"},
  {"code": "8008", "name": "サクラ食品"},
  {"code": "8009", "name": "サクラ化学"}
])";

// The lines expected for アオバ, in ranked order. The key and click tests rely on the positions: row
// 0 is 1001, row 1 is 1002 and row 2 is 1005.
const QStringList kAoba = {QStringLiteral("1001 株式会社アオバホールディングス"),
                           QStringLiteral("1002 アオバ電機"), QStringLiteral("1005 アオバ電工")};

// Parsed once, on the first call, and kept until the program ends, so the pointer that Host passes
// on stays valid across tests. The result is dereferenced directly, so the fixture must remain
// something fromJson accepts.
const CompanyMaster& fixtureMaster()
{
    static const CompanyMaster master = *CompanyMaster::fromJson(kFixture);
    return master;
}

// Takes an interface and not a widget, because the lines of the list are accessible children
// without a widget of their own.
QString spokenName(QAccessibleInterface* spoken)
{
    return spoken ? spoken->text(QAccessible::Name) : QStringLiteral("<none>");
}

// A window with a search field, a button to take the focus away and the
// popup on the field; shown and active, the field focused.
struct Host {
    // Field and button are children of this window and are destroyed with it, so they are not
    // deleted separately.
    QWidget window;
    QLineEdit* field;
    // Serves as another place for the focus, and as the widget under which reopen can place the
    // list.
    QPushButton* other;
    SuggestionPopup* popup;

    // Passing nullptr gives a popup whose getter returns no master. The lambda copies the pointer,
    // so the master itself must outlive the host.
    explicit Host(const CompanyMaster* master = &fixtureMaster())
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        other = new QPushButton(QStringLiteral("other"), &window);
        layout->addWidget(other);
        popup = new SuggestionPopup(field, [master] { return master; });
        window.resize(320, 120);
        window.show();
        window.activateWindow();
        // Focus takes effect once the window is active, and activation arrives later from the
        // window system. That is why the tests call ready() before they type.
        field->setFocus();
    }
    // The wait must come first: hasFocus() is false as long as the window is inactive. If
    // activation does not come in time, this returns false and the test stops at its first check.
    bool ready() { return QTest::qWaitForWindowActive(&window) && field->hasFocus(); }
};

// Sends the keys one after another to the given widget, which is the field in these tests, as the
// list does not hold the focus. A name outside the table fails the test and ends the sequence.
void press(QWidget* widget, const QStringList& keys)
{
    // Qt has separate codes for the main Return key and the keypad's Enter, so both need an entry
    // for the popup to be tested with each.
    const QHash<QString, Qt::Key> named{{"Down", Qt::Key_Down},
                                        {"Up", Qt::Key_Up},
                                        {"Enter", Qt::Key_Return},
                                        {"KeypadEnter", Qt::Key_Enter},
                                        {"Escape", Qt::Key_Escape}};
    for (const QString& key : keys) {
        QVERIFY2(named.contains(key), qPrintable(key));
        QTest::keyClick(widget, named.value(key),
                        key == QLatin1String("KeypadEnter") ? Qt::KeypadModifier : Qt::NoModifier);
    }
}

// Reads the selection and not the current row, since a list widget can have a current item that is
// not selected. The result is -1 when nothing is selected.
int selectedRow(const SuggestionPopup& popup)
{
    const QList<QListWidgetItem*> selected = popup.list()->selectedItems();
    return selected.isEmpty() ? -1 : popup.list()->row(selected.first());
}

} // namespace

class TestSuggestionPopup : public QObject {
    Q_OBJECT

private slots:
    // Half-width ｱｵﾊﾞ電 is matched like アオバ電, which begins the names of 1002 and 1005. The alias of
    // 1001 lacks the last character and counts as a typo, so it ranks last: mid(1) gives 1002 and
    // 1005, and mid(0, 1) adds 1001.
    void typingListsTheRankedCompanies_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byKeys"); // ASCII key by key, or an input method's commit
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("name and alias") << QStringLiteral("アオバ") << false << kAoba;
        // アオバ is アオバ電 with one character dropped.
        QTest::newRow("half-width kana, then a typo")
            << QStringLiteral("ｱｵﾊﾞ電") << false << kAoba.mid(1) + kAoba.mid(0, 1);
        // Lower-case input finds the upper-case code, while the field keeps 130a as typed.
        QTest::newRow("code key by key")
            << "130a" << true << QStringList{QStringLiteral("130A ミドリグループ")};
        QTest::newRow("full-width code") << QStringLiteral("１００２") << false
                                         << QStringList{QStringLiteral("1002 アオバ電機")};
        // Company 2002 has no name in the fixture, so its line shows the alias in that place.
        QTest::newRow("alias of a company without a name")
            << QStringLiteral("ナナシ") << false << QStringList{QStringLiteral("2002 ナナシ")};
        // The search text lies between the tags of the name, and the line must show those tags
        // literally.
        QTest::newRow("markup stays text") << QStringLiteral("太字") << false
                                           << QStringList{QStringLiteral("2001 <b>太字</b>商事")};
        // The fixture holds nine サクラ companies, 8001 to 8009. The last one, サクラ化学, must be cut
        // off.
        QTest::newRow("eight at most")
            << QStringLiteral("サクラ") << false
            << QStringList{QStringLiteral("8001 サクラ商事"), QStringLiteral("8002 サクラ工業"),
                           QStringLiteral("8003 サクラ電機"), QStringLiteral("8004 サクラ物産"),
                           QStringLiteral("8005 サクラ製薬"), QStringLiteral("8006 サクラ建設"),
                           QStringLiteral("8007 サクラ運輸"), QStringLiteral("8008 サクラ食品")};
        QTest::newRow("nothing matches") << QStringLiteral("存在しない") << false << QStringList();
        // An ideographic space followed by an ordinary one: blank input must not list the whole
        // master.
        QTest::newRow("white space") << QStringLiteral("\u3000 ") << false << QStringList();
        QTest::newRow("emoji") << QStringLiteral("📈🚀") << false << QStringList();
        // Well under the default maximum length of a QLineEdit, 32767, so the field keeps the
        // whole text and the comparison with what was typed still holds.
        QTest::newRow("10,000 characters")
            << QString(10000, QChar(0x30A2)) << false << QStringList();
    }
    // Checks the lines first, then what surrounds them: spoken names, focus, position and size.
    // Rows without lines end early, because a closed popup has no geometry worth comparing.
    void typingListsTheRankedCompanies()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byKeys);
        QFETCH(QStringList, lines);
        Host host;
        QVERIFY(host.ready());
        if (byKeys)
            QTest::keyClicks(host.field, typed);
        else
            commitText(host.field, typed);
        QCOMPARE(host.field->text(), typed);
        // An empty result must close the popup and not leave an empty frame under the field.
        QCOMPARE(host.popup->isVisible(), !lines.isEmpty());
        QCOMPARE(host.popup->texts(), lines);
        if (lines.isEmpty())
            return;

        // Every line as a screen reader reads it, in a list named 候補.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(host.popup->list());
        QVERIFY(list);
        QCOMPARE(spokenName(list), QStringLiteral("候補"));
        QStringList spoken;
        for (int i = 0; i < list->childCount(); ++i)
            spoken << spokenName(list->child(i));
        // Compares the whole list, so a missing, additional or reordered accessible child fails as
        // well.
        QCOMPARE(spoken, lines);
        // Nothing is selected, and the field keeps the focus in the active
        // window.
        QCOMPARE(selectedRow(*host.popup), -1);
        QVERIFY(host.field->hasFocus());
        // The popup must not become the active window, or the next key would no longer reach the
        // field.
        QCOMPARE(QApplication::activeWindow(), &host.window);
        // Right under the field and as wide as it is; the list is exactly as
        // tall as its lines and fills the popup but for a thin border.
        QCOMPARE(host.popup->geometry().topLeft(),
                 host.field->mapToGlobal(QPoint(0, host.field->height())));
        QCOMPARE(host.popup->width(), host.field->width());
        QListWidget* shown = host.popup->list();
        const QRect lastLine = shown->visualItemRect(shown->item(int(lines.size()) - 1));
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1. With three
        // lines of 20 pixels the last one covers rows 40 to 59, and the viewport must be 60 high.
        QCOMPARE(shown->viewport()->height(), lastLine.bottom() + 1);
        QVERIFY2(
            host.popup->height() - shown->height() <= 4,
            qPrintable(QStringLiteral("%1 %2").arg(host.popup->height()).arg(shown->height())));
    }

    // Each commit adds to the text, so the field goes from アオバ to アオバ電工 and then アオバ電工XY. The list
    // has to follow every one of these edits, including the deletions.
    void eachEditAsksAgain()
    {
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        QCOMPARE(host.popup->texts(), kAoba);
        // アオバ電機 is one typo away from アオバ電工 and fills the list.
        const QStringList denko = {QStringLiteral("1005 アオバ電工"),
                                   QStringLiteral("1002 アオバ電機")};
        // The exact name now ranks first. 1001 drops out, as its alias is two characters short of
        // the text.
        commitText(host.field, QStringLiteral("電工"));
        QCOMPARE(host.popup->texts(), denko);
        commitText(host.field, QStringLiteral("XY"));
        QVERIFY(!host.popup->isVisible());
        QTest::keyClick(host.field, Qt::Key_Backspace);
        // The field holds アオバ電工X, one typo away from 1005 but two from 1002, so a single line
        // returns. The next Backspace brings both back.
        QCOMPARE(host.popup->texts(), denko.mid(0, 1));
        QTest::keyClick(host.field, Qt::Key_Backspace);
        QCOMPARE(host.popup->texts(), denko);
        // Text the program puts into the field suggests nothing.
        host.popup->hide();
        // setText() emits textChanged but not textEdited. The popup was hidden just before, so a
        // list that reacted to program text would be noticed here.
        host.field->setText(QStringLiteral("アオバ"));
        QVERIFY(!host.popup->isVisible());
    }

    // Keys pressed in the field after typing アオバ.
    void keys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("open");
        // Checked while the list is open; in the rows that end with it closed, the -1 is a filler.
        QTest::addColumn<int>("selected");   // the selected line, -1 for none
        QTest::addColumn<QString>("chosen"); // the chosen code, empty for none
        // How often the field's own returnPressed fires, which tells an Enter meant for the field
        // from one that chose a line.
        QTest::addColumn<int>("plainEnters");
        QTest::newRow("Down selects the first") << QStringList{"Down"} << true << 0 << "" << 0;
        QTest::newRow("Down twice") << QStringList{"Down", "Down"} << true << 1 << "" << 0;
        // Four presses on three lines end at row 2: the selection neither wraps round nor
        // disappears.
        QTest::newRow("Down stops at the last")
            << QStringList{"Down", "Down", "Down", "Down"} << true << 2 << "" << 0;
        // Moving up from row 0 clears the selection and keeps the list open, which lets the user
        // get back to the plain text.
        QTest::newRow("Up from the first leaves the list")
            << QStringList{"Down", "Up"} << true << -1 << "" << 0;
        QTest::newRow("Up with nothing selected") << QStringList{"Up"} << true << -1 << "" << 0;
        QTest::newRow("Down, Down, Enter chooses the second")
            << QStringList{"Down", "Down", "Enter"} << false << -1 << "1002" << 0;
        QTest::newRow("keypad Enter chooses too")
            << QStringList{"Down", "KeypadEnter"} << false << -1 << "1001" << 0;
        // The list closes and the field still gets its Enter, so the typed text can be searched as
        // it stands.
        QTest::newRow("Enter with nothing selected is the field's")
            << QStringList{"Enter"} << false << -1 << "" << 1;
        QTest::newRow("Enter after leaving the list is the field's")
            << QStringList{"Down", "Up", "Enter"} << false << -1 << "" << 1;
        QTest::newRow("Escape closes") << QStringList{"Down", "Escape"} << false << -1 << "" << 0;
        // Escape has to drop the selection along with the list. Otherwise this Enter would choose
        // a line that is no longer visible.
        QTest::newRow("Enter after Escape is the field's")
            << QStringList{"Down", "Escape", "Enter"} << false << -1 << "" << 1;
        // The Down that opens the list does not select yet; it takes another to reach the first
        // line.
        QTest::newRow("Down opens it again")
            << QStringList{"Escape", "Down"} << true << -1 << "" << 0;
    }
    void keys()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, open);
        QFETCH(int, selected);
        QFETCH(QString, chosen);
        QFETCH(int, plainEnters);
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        QVERIFY(host.popup->isVisible());
        // Both spies start after the typing, so they count what the keys under test cause and
        // nothing else.
        QSignalSpy choices(host.popup, &SuggestionPopup::codeChosen);
        QSignalSpy enters(host.field, &QLineEdit::returnPressed);

        press(host.field, keys);
        QCOMPARE(host.popup->isVisible(), open);
        if (open) {
            QCOMPARE(host.popup->texts(), kAoba);
            QCOMPARE(selectedRow(*host.popup), selected);
        }
        QCOMPARE(choices.size(), chosen.isEmpty() ? 0 : 1);
        if (!chosen.isEmpty())
            QCOMPARE(choices.first().first().toString(), chosen);
        // A choice must swallow its Enter: if returnPressed fired too, one key press would count
        // as both a choice and a plain search.
        QCOMPARE(enters.size(), plainEnters);
        // The popup never changes the text itself.
        QCOMPARE(host.field->text(), QStringLiteral("アオバ"));
    }

    void aClickChooses()
    {
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        QSignalSpy choices(host.popup, &SuggestionPopup::codeChosen);
        QListWidget* list = host.popup->list();
        // The click goes to the viewport, because visualItemRect() gives viewport coordinates.
        // Item 2 is the third line, 1005.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices.first().first().toString(), QStringLiteral("1005"));
        QVERIFY(!host.popup->isVisible());
        // The field must keep the keyboard after a mouse choice, so the user can type on without
        // clicking back.
        QVERIFY(host.field->hasFocus());
    }

    // After a search that found nothing, the list comes back for the text
    // in the field, with the keyboard in the field, wherever it was.
    void reopenListsTheCandidatesAgain_data()
    {
        QTest::addColumn<bool>("focusElsewhere"); // a click on a button took it
        QTest::addColumn<QStringList>("keys");    // or a click when empty
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Down, Enter") << false << QStringList{"Down", "Enter"} << "1001";
        QTest::newRow("a click") << false << QStringList() << "1005";
        QTest::newRow("Down, Enter after the focus had gone")
            << true << QStringList{"Down", "Down", "Enter"} << "1002";
        QTest::newRow("a click after the focus had gone") << true << QStringList() << "1005";
    }
    // Closes the list with a plain Enter, optionally moves the focus to the button, and reopens.
    // Each row then chooses a line, which shows that the reopened list works and is not just
    // visible.
    void reopenListsTheCandidatesAgain()
    {
        QFETCH(bool, focusElsewhere);
        QFETCH(QStringList, keys);
        QFETCH(QString, chosen);
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        press(host.field, {"Enter"});
        QVERIFY(!host.popup->isVisible());
        if (focusElsewhere)
            host.other->setFocus();

        // Called without a widget and without a new edit: the candidates must come from the text
        // already in the field, and the focus must return to it.
        host.popup->reopen();
        QVERIFY(host.popup->isVisible());
        QCOMPARE(host.popup->texts(), kAoba);
        QCOMPARE(selectedRow(*host.popup), -1);
        QVERIFY(host.field->hasFocus());
        QCOMPARE(host.field->text(), QStringLiteral("アオバ"));

        QSignalSpy choices(host.popup, &SuggestionPopup::codeChosen);
        // A row without keys clicks the third line instead, which is why those rows expect 1005.
        if (keys.isEmpty()) {
            QListWidget* list = host.popup->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(2)).center());
        } else {
            press(host.field, keys);
        }
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices.first().first().toString(), chosen);
        QVERIFY(!host.popup->isVisible());
    }

    // Under what it is given (the message of the failed search), following
    // it as it grows, until the next edit puts it under the field again.
    void reopenStandsUnderWhatItIsGiven()
    {
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        press(host.field, {"Enter"});
        host.popup->reopen(host.other);
        QVERIFY(host.popup->isVisible());
        // The global position just below a widget: y equal to its height is the first pixel row it
        // does not cover.
        const auto bottomOf = [](QWidget* widget) {
            return widget->mapToGlobal(QPoint(0, widget->height()));
        };
        // Only the vertical position comes from the given widget; the left edge stays that of the
        // field.
        QCOMPARE(host.popup->geometry().topLeft(),
                 QPoint(host.field->mapToGlobal(QPoint(0, 0)).x(), bottomOf(host.other).y()));
        host.other->setFixedHeight(host.other->height() + 30);
        // The new height reaches the layout through the event loop, so the position is polled and
        // not compared at once.
        QTRY_COMPARE(host.popup->y(), bottomOf(host.other).y());
        QVERIFY(host.popup->isVisible());

        // The text becomes アオバ電, which still has matches, so the popup stays open and the change
        // of place can be seen.
        commitText(host.field, QStringLiteral("電"));
        QVERIFY(host.popup->isVisible());
        QCOMPARE(host.popup->geometry().topLeft(), bottomOf(host.field));
    }

    void followsTheFieldWhenTheWindowChangesSize()
    {
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        host.window.resize(host.window.width() + 60, host.window.height() + 40);
        // Waits for the layout to pass the new window width on to the field and the popup. Once
        // the widths agree, the remaining checks can compare directly.
        QTRY_COMPARE(host.popup->width(), host.field->width());
        QVERIFY(host.popup->isVisible());
        QCOMPARE(host.popup->geometry().topLeft(),
                 host.field->mapToGlobal(QPoint(0, host.field->height())));
        QCOMPARE(host.popup->texts(), kAoba);
    }

    // With no candidates reopen must leave the focus alone; taking it is right only when there is
    // a list to use.
    void reopenWithNothingToSuggestStaysClosed()
    {
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("存在しない"));
        host.other->setFocus();
        host.popup->reopen();
        QVERIFY(!host.popup->isVisible());
        QVERIFY(host.other->hasFocus());
    }

    void closesWith_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("the focus going elsewhere") << "focus";
        QTest::newRow("the window moving") << "move";
        QTest::newRow("the window hiding") << "hide";
    }
    // Opens the list, applies one of the three events and waits for it to close. The typed text
    // has to survive, since closing is not a choice.
    void closesWith()
    {
        QFETCH(QString, event);
        Host host;
        QVERIFY(host.ready());
        commitText(host.field, QStringLiteral("アオバ"));
        QVERIFY(host.popup->isVisible());
        if (event == QLatin1String("focus"))
            host.other->setFocus();
        else if (event == QLatin1String("move"))
            host.window.move(host.window.pos() + QPoint(40, 30));
        else
            host.window.hide();
        // Polled because a moved or hidden window may be reported by the window system with a
        // delay.
        QTRY_VERIFY(!host.popup->isVisible());
        QCOMPARE(host.field->text(), QStringLiteral("アオバ"));
    }

    // Typing by commit and by key must both be harmless without a master. Down has nothing to
    // open, and the Enter after it must reach the field exactly once.
    void withoutAMasterNothingIsSuggested()
    {
        Host host(nullptr);
        QVERIFY(host.ready());
        QSignalSpy enters(host.field, &QLineEdit::returnPressed);
        commitText(host.field, QStringLiteral("アオバ"));
        QTest::keyClicks(host.field, "1001");
        press(host.field, {"Down", "Enter"});
        QVERIFY(!host.popup->isVisible());
        QCOMPARE(enters.size(), 1);
    }
};

// Creates the QApplication that widgets, focus and accessibility need before a test runs.
QTEST_MAIN(TestSuggestionPopup)
#include "tst_suggestion_popup.moc"
