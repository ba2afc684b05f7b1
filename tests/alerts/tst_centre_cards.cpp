/*
 * Table-driven checks of how IR and news items become cards and balloon text. Qt Test runs each
 * test slot once per row of the slot with the same name plus "_data"; the test builds an item from
 * the row, passes it to the card functions and compares the result with the expected columns.
 * Items are built afresh for each row, so rows do not depend on one another.
 */
#include "alerts/announcement.h"
#include "alerts/centre_cards.h"
#include "core/json_reader.h"

#include <QTest>

using namespace tickora::alerts;
using namespace tickora::market;

class TestCentreCards : public QObject {
    Q_OBJECT
private slots:
    void links_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://ir.example/a" << true;
        QTest::newRow("http") << "http://ir.example/a" << true;
        // Schemes are matched by exact case: the same address opens as "https" but not as "HTTPS".
        QTest::newRow("upper-case scheme") << "HTTPS://ir.example/a" << false;
        QTest::newRow("mixed-case scheme") << "Http://ir.example/a" << false;
        QTest::newRow("ftp") << "ftp://ir.example/a" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "ir.example/a" << false;
        // The link is not trimmed first, so one leading space is enough to make it unopenable.
        QTest::newRow("leading space") << " https://ir.example/a" << false;
        QTest::newRow("empty") << "" << false;
    }
    void links()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(isOpenableLink(url), openable);
        // An unopenable link must leave an IR card with neither address nor link text, so that no
        // card offers a link that leads nowhere. For news only the link text is compared.
        IrItem ir;
        ir.url = url;
        QCOMPARE(irCard(ir).url.isEmpty(), !openable);
        QCOMPARE(irCard(ir).linkText, openable ? QStringLiteral("IRを見る →") : QString());
        NewsItem notice;
        notice.url = url;
        QCOMPARE(newsCard(notice).linkText, openable ? QStringLiteral("詳細を見る →") : QString());
    }

    void irCards_data()
    {
        QTest::addColumn<QString>("priority");
        // Kept as JSON text because the type of the score matters: a number, a numeric string, a
        // non-numeric string, null and an absent value are separate cases.
        QTest::addColumn<QByteArray>("score"); // JSON text; empty: absent
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("title");
        QTest::newRow("high with a score")
            << "high" << QByteArray("96.5") << "7203" << QStringLiteral("🔴 HIGH｜96.5点")
            << QStringLiteral("7203｜T");
        // A numeric string counts as a score, while "abc" in the next row drops the whole score
        // part of the meta line, separator included.
        QTest::newRow("score as text") << "normal" << QByteArray("\"97\"") << ""
                                       << QStringLiteral("🟠 IMPORTANT｜97点") << "T";
        QTest::newRow("score not a number")
            << "normal" << QByteArray("\"abc\"") << "" << QStringLiteral("🟠 IMPORTANT") << "T";
        QTest::newRow("null score")
            << "high" << QByteArray("null") << "" << QStringLiteral("🔴 HIGH") << "T";
        // A priority other than "high" is labelled IMPORTANT, be it "normal" or an unknown word.
        // The code has a letter in it and is still put before the title.
        QTest::newRow("no score") << "other" << QByteArray() << "130A"
                                  << QStringLiteral("🟠 IMPORTANT") << QStringLiteral("130A｜T");
        // The score is grouped and rounded to two decimals: 1234.567 shows as 1,234.57, while 96.5
        // above gets no padding zero.
        QTest::newRow("grouped score") << "high" << QByteArray("1234.567") << ""
                                       << QStringLiteral("🔴 HIGH｜1,234.57点") << "T";
    }
    void irCards()
    {
        QFETCH(QString, priority);
        QFETCH(QByteArray, score);
        QFETCH(QString, code);
        QFETCH(QString, meta);
        QFETCH(QString, title);
        IrItem item;
        item.title = "T";
        item.priority = priority;
        item.code = code;
        // An empty column leaves the item's default score in place, which is not the same input as
        // the JSON null of another row. The result is dereferenced unchecked, so a row's text must
        // be valid JSON.
        if (!score.isEmpty())
            item.score = *tickora::core::readJson(score).value;
        const CardContent card = irCard(item);
        QCOMPARE(card.meta, meta);
        // High is expected for each row, even those labelled IMPORTANT: for IR cards the priority
        // word changes the meta line but not the card's level.
        QCOMPARE(card.priority, Priority::High);
        QCOMPARE(card.title, title);
    }

    // The company's name after the code, and ★ for a company on the
    // watchlist; both in the card and in the balloon.
    void irCardsAndBalloonsNameTheCompany_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("named and watched") << "7203"
                                           << "トヨタ自動車" << true << "7203 トヨタ自動車｜★ 決算"
                                           << "7203 トヨタ自動車｜★ 決算";
        QTest::newRow("named") << "6758"
                               << "ソニーグループ" << false << "6758 ソニーグループ｜決算"
                               << "6758 ソニーグループ｜決算";
        // The one row where the two texts differ: without a name the card still puts ｜ after the
        // code, but the balloon uses a space.
        QTest::newRow("not in the master") << "9999"
                                           << "" << false << "9999｜決算"
                                           << "9999 決算";
        // With no code there is no separator either, and the star stands first.
        QTest::newRow("no code") << ""
                                 << "" << true << "★ 決算"
                                 << "★ 決算";
    }
    void irCardsAndBalloonsNameTheCompany()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, watched);
        IrItem item;
        item.title = QStringLiteral("決算");
        item.code = code;
        // QTEST compares with the column named in its second argument, so the expected texts need
        // no QFETCH.
        QTEST(irCard(item, name, watched).title, "title");
        QTEST(tickora::alerts::irBalloonText(item, name, watched), "balloon");
    }

    void newsCards_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<int>("level");
        QTest::newRow("high") << "high" << QStringLiteral("🔴 HIGH｜本日の一押し")
                              << int(Priority::High);
        QTest::newRow("low") << "low" << QStringLiteral("🔵 LOW｜本日の一押し")
                             << int(Priority::Low);
        QTest::newRow("normal") << "normal" << QStringLiteral("🟠 NORMAL｜本日の一押し")
                                << int(Priority::Normal);
        // An unknown priority falls back to NORMAL in both the label and the level, unlike IR
        // items, whose fallback label is IMPORTANT.
        QTest::newRow("anything else")
            << "urgent" << QStringLiteral("🟠 NORMAL｜本日の一押し")
            << int(Priority::Normal);
    }
    void newsCards()
    {
        QFETCH(QString, priority);
        QFETCH(QString, meta);
        QFETCH(int, level);
        NewsItem item;
        item.priority = priority;
        item.label = QStringLiteral("本日の一押し");
        item.title = "X";
        item.body = "B";
        item.publishedAt = "2026-12-16 09:00";
        const CardContent card = newsCard(item);
        QCOMPARE(card.meta, meta);
        // The level is carried as an int column, so the card's enum value is cast before it is
        // compared.
        QCOMPARE(int(card.priority), level);
        QCOMPARE(card.title, QStringLiteral("X"));
        QCOMPARE(card.body, QStringLiteral("B"));
        QCOMPARE(card.publishedAt, QStringLiteral("2026-12-16 09:00"));
    }
};

// The cards are plain data, so an application object without a GUI is enough. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCentreCards)
#include "tst_centre_cards.moc"
