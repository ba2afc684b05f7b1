// QuotePanel on its own: what it shows for each thing it is told, and the
// requests its controls send. Nothing here touches the network.
#include "company/company.h"
#include "market/quote.h"
#include "shell/quote/quote_panel.h"
#include "shell/theme/style.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tickora::company::Company;
using tickora::market::Direction;
using tickora::market::QuoteDisplay;
using tickora::shell::currentTheme;
using tickora::shell::QuotePanel;
using tickora::shell::themeColour;

// Drives a QuotePanel through its public calls and compares the labels, button states and emitted
// requests with fixed texts. The tests build a panel of their own, so nothing carries over from
// one row to the next. The usual path is showCompany, which puts the panel into a waiting state,
// then a quote reply and a vote reply, which leave that state independently of one another. Price,
// change and vote texts go in ready formatted, so the tests cover display and not arithmetic.
// Direction is declared as a metatype because showQuote_data uses it as a column type.
Q_DECLARE_METATYPE(tickora::market::Direction)

namespace {

// The first screen names Windows only there.
#ifdef Q_OS_WIN
const QString kStartText = QStringLiteral("Windows常駐版 v0.8｜株価＋重要IR");
const QString kStartCode = QStringLiteral("Windows");
#else
const QString kStartText = QStringLiteral("常駐版 v0.8｜株価＋重要IR");
// Default-constructed, hence a null QString; QString compares null and empty as equal, so it
// matches a code label without text.
const QString kStartCode;
#endif

// The placeholders of a panel without vote figures. They are expected on a fresh panel, after
// showCompany, and after a vote summary that failed.
const QString kResultEmpty = QStringLiteral("買いたい --% / 売りたい --%");
const QString kCountEmpty = QStringLiteral("投票数 --");
// Handed to showVoteSummary as finished text and expected back unchanged; the panel is not asked
// to work out the shares.
const QString kResultShown = QStringLiteral("買いたい 62.5% / 売りたい 37.5%");
const QString kCountShown = QStringLiteral("投票数 1,234");

// Sets the code and name alone; the other members of Company keep their defaults, so a test must
// not rely on them.
Company company(const QString& code, const QString& name)
{
    Company c;
    c.code = code;
    c.name = name;
    return c;
}

// The direction is passed separately from the sign inside the change text, so a row decides the
// colour itself. Leaving out the update time gives a null string, for which showQuote expects an
// empty label.
QuoteDisplay quote(const QString& price, const QString& change, Direction direction,
                   const QString& updated = QString())
{
    QuoteDisplay shown;
    shown.price = price;
    shown.change = change;
    shown.direction = direction;
    shown.updated = updated;
    return shown;
}

QString spokenName(QWidget* widget)
{
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    return spoken ? spoken->text(QAccessible::Name) : QStringLiteral("<none>");
}

// Records the requests of a panel by their names.
void recordRequests(QuotePanel& panel, QStringList& requests)
{
    // The lambdas write through a reference to the caller's list, so that list has to exist for as
    // long as the panel may emit. Using the panel as context object as well ends the connection
    // with it.
    QObject::connect(&panel, &QuotePanel::searchRequested, &panel,
                     [&requests] { requests << QStringLiteral("search"); });
    // The signal's argument is kept in the entry, so a buy click is recorded as "vote buy" and
    // swapped buttons would show up.
    QObject::connect(&panel, &QuotePanel::voteRequested, &panel, [&requests](const QString& vote) {
        requests << QStringLiteral("vote ") + vote;
    });
    QObject::connect(&panel, &QuotePanel::newsRequested, &panel,
                     [&requests] { requests << QStringLiteral("news"); });
    QObject::connect(&panel, &QuotePanel::cardRequested, &panel,
                     [&requests] { requests << QStringLiteral("card"); });
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot whose name ends in _data
// supplies the rows for the slot without that ending. The names and types in QFETCH must match the
// columns added there.
class TestQuotePanel : public QObject {
    Q_OBJECT

private slots:
    // The state before any call. Searching and the news are available at once, while voting and
    // the card wait for a company.
    void initialState()
    {
        QuotePanel panel;
        QVERIFY(panel.searchText().isEmpty());
        QCOMPARE(panel.searchInput()->placeholderText(), QStringLiteral("例: トヨタ / 7203"));
        QCOMPARE(spokenName(panel.searchInput()), QStringLiteral("企業名または証券コード"));
        QCOMPARE(panel.searchButton()->text(), QStringLiteral("検索"));
        QVERIFY(panel.searchButton()->isEnabled());
        QCOMPARE(panel.status()->text(), kStartText);
        QVERIFY(panel.status()->wordWrap());
        QCOMPARE(panel.companyName()->text(), QStringLiteral("ORVI Tickora"));
        QCOMPARE(panel.companyCode()->text(), kStartCode);
        QCOMPARE(panel.price()->text(), QStringLiteral("--"));
        // The label shows the bare figure, so its spoken name adds the words that say what the
        // figure is. The change text carries such words already, and there both texts are the
        // same.
        QCOMPARE(spokenName(panel.price()), QStringLiteral("現在値 --"));
        QVERIFY(!panel.price()->accessibleDescription().isEmpty());
        QCOMPARE(panel.change()->text(), QStringLiteral("前日比 --"));
        QCOMPARE(spokenName(panel.change()), QStringLiteral("前日比 --"));
        QVERIFY(!panel.change()->accessibleDescription().isEmpty());
        // No style sheet means no direction colour yet; showQuote is what sets one.
        QVERIFY(panel.change()->styleSheet().isEmpty());
        QVERIFY(panel.updated()->text().isEmpty());
        QCOMPARE(panel.voteResult()->text(), kResultEmpty);
        QCOMPARE(panel.voteCount()->text(), kCountEmpty);
        QVERIFY(panel.voteStatus()->text().isEmpty());
        QVERIFY(panel.voteStatus()->wordWrap());
        QCOMPARE(panel.voteBuyButton()->text(), QStringLiteral("買いたい"));
        QCOMPARE(panel.voteSellButton()->text(), QStringLiteral("売りたい"));
        // Both buttons wait for a vote reply that opens voting; showing a company or a quote does
        // not enable them.
        QVERIFY(!panel.voteBuyButton()->isEnabled());
        QVERIFY(!panel.voteSellButton()->isEnabled());
        QCOMPARE(panel.newsButton()->text(), QStringLiteral("ORIVEX NEWS"));
        QVERIFY(panel.newsButton()->isEnabled());
        QCOMPARE(panel.cardButton()->text(), QStringLiteral("企業カルテを見る"));
        QVERIFY(!panel.cardButton()->isEnabled());
    }

    void statusNewsButtonAndSearchText()
    {
        QuotePanel panel;
        panel.setStatus(QStringLiteral("企業マスターを読み込めませんでした。"));
        QCOMPARE(panel.status()->text(), QStringLiteral("企業マスターを読み込めませんでした。"));
        panel.setNewsButtonText(QStringLiteral("ORIVEX NEWS (3)"));
        QCOMPARE(panel.newsButton()->text(), QStringLiteral("ORIVEX NEWS (3)"));
        panel.searchInput()->setText(QStringLiteral(" トヨタ "));
        // The surrounding spaces are part of the result, so a caller that wants a clean search
        // term has to trim it.
        QCOMPARE(panel.searchText(), QStringLiteral(" トヨタ ")); // as typed
    }

    // Covers how the code and name are adapted for display: a code is put in upper case, so 130a
    // becomes 130A, a missing name gets a fixed substitute, and a missing code stays blank without
    // affecting the name.
    void showCompanyResetsTheResult_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownCode");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("name and code")
            << "1001" << QStringLiteral("アオバ") << "1001" << QStringLiteral("アオバ");
        QTest::newRow("lower-case code")
            << "130a" << QStringLiteral("ミドリ") << "130A" << QStringLiteral("ミドリ");
        QTest::newRow("no name") << "2001" << QString() << "2001" << QStringLiteral("銘柄名未取得");
        QTest::newRow("no code") << "" << QStringLiteral("コードナシ") << ""
                                 << QStringLiteral("コードナシ");
    }
    // Fills the panel for one company and then shows another. Without that first round the checks
    // would also pass on a panel that resets nothing, because a fresh panel already holds most of
    // these placeholders.
    void showCompanyResetsTheResult()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, shownCode);
        QFETCH(QString, shownName);
        QuotePanel panel;
        // Everything filled in for an earlier company first.
        panel.showCompany(company("9999", QStringLiteral("前の会社")));
        panel.showQuote(quote("2,850", QStringLiteral("前日比 +50（+1.79%）"), Direction::Rise,
                              QStringLiteral("更新: 15:00")));
        // Opens voting, so the later check that both buttons are disabled tests a real change.
        panel.showVoteSummary(kResultShown, kCountShown, true);
        // Leaves a vote message behind that differs from the waiting text expected after the
        // second showCompany.
        panel.showVoteSent();

        panel.showCompany(company(code, name));
        // The search field receives the code as displayed, so for 130a it holds 130A, the same
        // text as the code label.
        QCOMPARE(panel.searchText(), shownCode);
        QCOMPARE(panel.companyCode()->text(), shownCode);
        QCOMPARE(panel.companyName()->text(), shownName);
        QCOMPARE(panel.price()->text(), QStringLiteral("--"));
        QCOMPARE(spokenName(panel.price()), QStringLiteral("現在値 --"));
        QCOMPARE(panel.change()->text(), QStringLiteral("前日比 --"));
        QCOMPARE(spokenName(panel.change()), QStringLiteral("前日比 --"));
        // The earlier company's colour goes with its figures.
        QVERIFY2(panel.change()->styleSheet().isEmpty(), qPrintable(panel.change()->styleSheet()));
        QVERIFY(panel.updated()->text().isEmpty());
        QCOMPARE(panel.voteResult()->text(), kResultEmpty);
        QCOMPARE(panel.voteCount()->text(), kCountEmpty);
        // The quote and the vote are fetched separately, and each has a status label of its own:
        // this one for the vote, the one checked further down for the price.
        QCOMPARE(panel.voteStatus()->text(), QStringLiteral("評価を取得中…"));
        QVERIFY(!panel.voteBuyButton()->isEnabled());
        QVERIFY(!panel.voteSellButton()->isEnabled());
        // Even a card button that an earlier quote had enabled is disabled again; it comes back
        // with the next quote reply, whether a success or a failure.
        QVERIFY(!panel.cardButton()->isEnabled());
        QCOMPARE(panel.status()->text(), QStringLiteral("株価を取得中…"));
        // Disabled while the price is pending. Both showQuote and showQuoteFailure must enable it
        // again, or the button would stay dead after the first search.
        QVERIFY(!panel.searchButton()->isEnabled());
    }

    // Pairs each direction with the key of the theme colour it must produce. The rows without an
    // update time check that the label is then left empty.
    void showQuote_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("change");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("colour"); // of the look's table
        QTest::newRow("rise") << "2,850" << QStringLiteral("前日比 +50（+1.79%）")
                              << Direction::Rise << QStringLiteral("更新: 2024-05-31 15:00")
                              << "rise";
        QTest::newRow("fall") << "500" << QStringLiteral("前日比 -10（-1.96%）") << Direction::Fall
                              << QString() << "fall";
        QTest::newRow("flat") << "77" << QStringLiteral("前日比 --（--）") << Direction::Flat
                              << QString() << "flat";
    }
    void showQuote()
    {
        QFETCH(QString, price);
        QFETCH(QString, change);
        QFETCH(Direction, direction);
        QFETCH(QString, updated);
        QFETCH(QString, colour);
        QuotePanel panel;
        panel.showCompany(company("1001", QStringLiteral("アオバ")));
        panel.showQuote(quote(price, change, direction, updated));
        QCOMPARE(panel.price()->text(), price);
        // The prefix is spoken and not shown: for 2,850 the label reads "2,850" and the spoken
        // name "現在値 2,850".
        QCOMPARE(spokenName(panel.price()), QStringLiteral("現在値 ") + price);
        QCOMPARE(panel.change()->text(), change);
        QCOMPARE(spokenName(panel.change()), change);
        // Compares the whole style sheet, including the final semicolon. The colour is looked up
        // in the current theme, so a changed palette does not break the test, but a differently
        // written style rule does.
        QCOMPARE(panel.change()->styleSheet(),
                 QStringLiteral("color:%1;").arg(themeColour(currentTheme(), colour)));
        QCOMPARE(panel.updated()->text(), updated);
        QCOMPARE(panel.status()->text(), QStringLiteral("ORIVEXから株価を取得しました。"));
        QVERIFY(panel.searchButton()->isEnabled());
        QVERIFY(panel.cardButton()->isEnabled());
        // The vote has its own reply.
        QCOMPARE(panel.voteStatus()->text(), QStringLiteral("評価を取得中…"));
    }

    // A failed quote ends the waiting state without inventing figures: the placeholders set by
    // showCompany remain, and the reason is appended to a fixed sentence in the status.
    void aQuoteFailureKeepsThePendingFigures()
    {
        QuotePanel panel;
        panel.showCompany(company("1001", QStringLiteral("アオバ")));
        panel.showQuoteFailure(QStringLiteral("通信エラー"));
        QCOMPARE(panel.status()->text(), QStringLiteral("株価を取得できませんでした: 通信エラー"));
        QCOMPARE(panel.price()->text(), QStringLiteral("--"));
        QCOMPARE(panel.change()->text(), QStringLiteral("前日比 --"));
        QVERIFY(panel.searchButton()->isEnabled());
        // A company is on show: its card page opens even without a price.
        QVERIFY(panel.cardButton()->isEnabled());
    }

    // Each row is a run of vote events after a company has been shown.
    void voteStates_data()
    {
        // Each step is the name of an event. Those that carry the voting state end in " open" or "
        // closed"; "sending" and "sent" stand alone.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("votingOpen");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("count");
        const QString fetchFailed = QStringLiteral("評価を取得できませんでした: 通信エラー");
        const QString sendFailed = QStringLiteral("投票できませんでした: 締切です");
        // An empty status is expected because the arriving summary removes the waiting text that
        // showCompany had set.
        QTest::newRow("summary") << QStringList{"summary open"} << QString() << true << kResultShown
                                 << kCountShown;
        // Figures and permission to vote are separate: the result is shown, yet both buttons stay
        // disabled.
        QTest::newRow("summary of an earlier company")
            << QStringList{"summary closed"} << QString() << false << kResultShown << kCountShown;
        // A failed fetch can still open voting. The flag decides about the buttons, while the
        // figures stay at their placeholders.
        QTest::newRow("summary failed") << QStringList{"summaryFailed open"} << fetchFailed << true
                                        << kResultEmpty << kCountEmpty;
        QTest::newRow("summary failed, voting closed")
            << QStringList{"summaryFailed closed"} << fetchFailed << false << kResultEmpty
            << kCountEmpty;
        // Sending disables both buttons, so a second vote cannot be clicked while the first is
        // under way. The figures already shown stay.
        QTest::newRow("sending") << QStringList{"summary open", "sending"}
                                 << QStringLiteral("投票を送信中…") << false << kResultShown
                                 << kCountShown;
        // Success alone does not open voting again; as the next row shows, that takes a new
        // summary, which also clears the message.
        QTest::newRow("sent") << QStringList{"summary open", "sending", "sent"}
                              << QStringLiteral("投票しました。") << false << kResultShown
                              << kCountShown;
        QTest::newRow("sent and refreshed")
            << QStringList{"summary open", "sending", "sent", "summary open"} << QString() << true
            << kResultShown << kCountShown;
        // After a refusal the flag decides again: open lets the user retry, closed leaves the
        // buttons disabled. The earlier figures survive in both cases.
        QTest::newRow("refused") << QStringList{"summary open", "sending", "sendFailed open"}
                                 << sendFailed << true << kResultShown << kCountShown;
        QTest::newRow("refused, voting closed")
            << QStringList{"summary open", "sending", "sendFailed closed"} << sendFailed << false
            << kResultShown << kCountShown;
    }
    // Plays the steps in order and checks the state after the last one. A row that has to pin down
    // an intermediate state needs to stop there, as "sending" does.
    void voteStates()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, status);
        QFETCH(bool, votingOpen);
        QFETCH(QString, result);
        QFETCH(QString, count);
        QuotePanel panel;
        panel.showCompany(company("1001", QStringLiteral("アオバ")));
        for (const QString& step : steps) {
            // The bare steps give false here, which does no harm because their branches do not use
            // the value. The prefixes tested below end in a space: without it "summaryFailed open"
            // would already match "summary".
            const bool open = step.endsWith(QLatin1String(" open"));
            if (step.startsWith(QLatin1String("summary ")))
                panel.showVoteSummary(kResultShown, kCountShown, open);
            else if (step.startsWith(QLatin1String("summaryFailed ")))
                panel.showVoteFailure(QStringLiteral("通信エラー"), open);
            else if (step == QLatin1String("sending"))
                panel.showVoteSending();
            else if (step == QLatin1String("sent"))
                panel.showVoteSent();
            else if (step.startsWith(QLatin1String("sendFailed ")))
                panel.showVoteSendFailure(QStringLiteral("締切です"), open);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        QCOMPARE(panel.voteStatus()->text(), status);
        QCOMPARE(panel.voteBuyButton()->isEnabled(), votingOpen);
        QCOMPARE(panel.voteSellButton()->isEnabled(), votingOpen);
        QCOMPARE(panel.voteResult()->text(), result);
        QCOMPARE(panel.voteCount()->text(), count);
    }

    void requestsFromTheControls_data()
    {
        // The states build on each other: pending is a shown company, quoted adds a price, voting
        // adds an open vote summary.
        QTest::addColumn<QString>("state"); // fresh, pending, quoted, voting
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("Enter") << "fresh"
                               << "enter" << QStringList{"search"};
        QTest::newRow("search button") << "fresh"
                                       << "search" << QStringList{"search"};
        // Enter searches even while the button waits for a reply.
        QTest::newRow("Enter while pending") << "pending"
                                             << "enter" << QStringList{"search"};
        // showCompany has disabled the button, and a disabled button emits no click, so the
        // expected list is empty.
        QTest::newRow("search button while pending") << "pending"
                                                     << "search" << QStringList();
        QTest::newRow("buy") << "voting"
                             << "buy" << QStringList{"vote buy"};
        QTest::newRow("sell") << "voting"
                              << "sell" << QStringList{"vote sell"};
        // The quoted state has had no vote summary, so the buttons are still as showCompany left
        // them.
        QTest::newRow("buy while voting is closed") << "quoted"
                                                    << "buy" << QStringList();
        QTest::newRow("news") << "fresh"
                              << "news" << QStringList{"news"};
        QTest::newRow("card") << "quoted"
                              << "card" << QStringList{"card"};
        QTest::newRow("card before any company") << "fresh"
                                                 << "card" << QStringList();
    }
    void requestsFromTheControls()
    {
        QFETCH(QString, state);
        QFETCH(QString, control);
        QFETCH(QStringList, requests);
        QuotePanel panel;
        // These conditions are cumulative and must keep this order, because showCompany resets
        // what the later calls fill in.
        if (state != QLatin1String("fresh"))
            panel.showCompany(company("1001", QStringLiteral("アオバ")));
        if (state == QLatin1String("quoted") || state == QLatin1String("voting"))
            panel.showQuote(quote("1", QStringLiteral("前日比 --（--）"), Direction::Flat));
        if (state == QLatin1String("voting"))
            panel.showVoteSummary(kResultShown, kCountShown, true);
        QStringList sent;
        // Connected after the preparation, so the list holds nothing but what the one key press or
        // click sends.
        recordRequests(panel, sent);

        // A control in a row must be one of these keys or "enter"; for another word value()
        // returns a null pointer.
        const QHash<QString, QPushButton*> buttons{{"search", panel.searchButton()},
                                                   {"buy", panel.voteBuyButton()},
                                                   {"sell", panel.voteSellButton()},
                                                   {"news", panel.newsButton()},
                                                   {"card", panel.cardButton()}};
        if (control == QLatin1String("enter"))
            QTest::keyClick(panel.searchInput(), Qt::Key_Return);
        else
            QTest::mouseClick(buttons.value(control), Qt::LeftButton);
        // Compares the whole list, so a control that sends its request twice fails just as one
        // that sends none.
        QCOMPARE(sent, requests);
    }

    // Labels show master names and service replies; a label left on
    // automatic format would render such a text as markup. Every label is
    // fed markup here, and what the accessibility bus reads is what the
    // label renders.
    void everyLabelIsPlainText()
    {
        QuotePanel panel;
        // Searches the panel recursively, so labels inside nested containers are included, and a
        // label added later is checked without a change here.
        const QList<QLabel*> labels = panel.findChildren<QLabel*>();
        // Guards against an empty or shortened list, with which the loop below would pass while
        // checking little.
        QVERIFY(labels.size() >= 12);
        panel.showCompany(company("1001", QStringLiteral("<b>太字</b>商事")));
        panel.showQuote(quote(QStringLiteral("<i>1</i>"), QStringLiteral("<u>前日比</u>"),
                              Direction::Rise, QStringLiteral("更新: <b>15:00</b>")));
        panel.showVoteSummary(QStringLiteral("<h1>r</h1>"), QStringLiteral("投票数 <i>12</i>"),
                              true);
        panel.showVoteSendFailure(QStringLiteral("<img src=x>"), true);
        for (QLabel* label : labels) {
            QVERIFY2(label->textFormat() == Qt::PlainText,
                     qPrintable(label->objectName() + u' ' + label->text()));
            // A label with an accessible name of its own may differ from its text, as the price
            // does with its prefix, so such labels are left out here; the price is compared
            // separately below.
            if (label->accessibleName().isEmpty())
                QCOMPARE(spokenName(label), label->text());
        }
        // The tags must be heard literally: had the label treated the name as rich text, they
        // would be missing from what is spoken.
        QCOMPARE(spokenName(panel.companyName()), QStringLiteral("<b>太字</b>商事"));
        QCOMPARE(spokenName(panel.price()), QStringLiteral("現在値 <i>1</i>"));
        QCOMPARE(spokenName(panel.voteStatus()),
                 QStringLiteral("投票できませんでした: <img src=x>"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included here,
// after the class.
QTEST_MAIN(TestQuotePanel)
#include "tst_quote_panel.moc"
