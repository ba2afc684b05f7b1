// The days' files: read leniently, written exactly, the old days removed,
// and a write cut off by a kill leaving the old file or the new one.
#include "market/day_history.h"
#include "market/day_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cstdio>
#include <cstring>

using namespace tickora::market;
namespace store = tickora::market::day_store;

namespace {

// The day most tests here use, a Wednesday. kHeader and several rows below spell the same date as
// text, so they have to change together.
const QDate kDay(2026, 12, 16);
const QByteArray kHeader = "tickora-day 1 2026-12-16\n";

// A day in short words: "7203 prev 2340: 32400 2356.5 gap, 32415 2357 | …",
// the companies sorted.
QString describe(const store::Day& day)
{
    QStringList codes = day.keys();
    codes.sort();
    QStringList out;
    for (const QString& code : codes) {
        const DaySeries& s = day[code];
        QStringList points;
        // Seventeen significant digits tell any two doubles apart, so a price that comes back off
        // by its last bit gives a different text, while 2356.5 still prints as 2356.5.
        for (const DayPoint& p : s.points)
            points << QStringLiteral("%1 %2%3")
                          .arg(p.second)
                          .arg(p.price, 0, 'g', 17)
                          .arg(p.joined ? QString() : QStringLiteral(" gap"));
        out << code + (s.prev ? QStringLiteral(" prev %1").arg(*s.prev, 0, 'g', 17) : QString()) +
                   QStringLiteral(": ") + points.join(QStringLiteral(", "));
    }
    return out.join(QStringLiteral(" | "));
}

// A full day at 15 s for `companies` companies, the prices moved by `shift`.
store::Day bigDay(int companies, double shift)
{
    store::Day day;
    for (int c = 0; c < companies; ++c) {
        DaySeries s{kDay, 1000.0 + c + shift, {}};
        // The ranges are seconds since midnight, 09:00 to 11:30 and 12:30 to 15:30. Both ends
        // count, so a company gets 9000 / 15 + 1 = 601 and 10800 / 15 + 1 = 721 points, 1322
        // together.
        for (const auto& [from, to] : {std::pair{32400, 41400}, std::pair{45000, 55800}}) {
            for (int t = from; t <= to; t += 15)
                s.points.append(DayPoint{t, 1000.0 + c + shift + (t % 97) * 0.5, t != from});
        }
        day.insert(QString::number(1300 + c * 7), s);
    }
    return day;
}

// The child: writes two big days in turn, forever, saying when the first
// is written.
int keepSaving(const QString& folder)
{
    // The two days differ by 0.25 in every price, so the parent can tell from the bytes which one
    // it found. It builds its expected texts with the same arguments, so both places must agree.
    const store::Day a = bigDay(20, 0);
    const store::Day b = bigDay(20, 0.25);
    for (bool first = true;; first = false) {
        // A failed write ends the child by itself, which the parent notices as missing output or
        // as a normal exit where it expects its own kill.
        if (!store::writeFile(folder, kDay, a) || !store::writeFile(folder, kDay, b))
            return 1;
        if (first) {
            std::printf("SAVING\n");
            // Output to a pipe is buffered; without the flush the word would sit in the child
            // while the parent waits for it.
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestDayStore : public QObject {
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        const QString good = QStringLiteral("7203 prev 2340: 32400 2356.5 gap, 32415 2357");
        QTest::newRow("a good file")
            << kHeader + "company 7203\nprev 2340\n32400 2356.5 gap\n32415 2357\n"
            << good;
        QTest::newRow("a byte order mark and CRLF")
            << "\xEF\xBB\xBF" + QByteArray(kHeader).replace("\n", "\r\n") +
                   "company 7203\r\nprev 2340\r\n32400 2356.5 gap\r\n32415 2357\r\n"
            << good;
        // 32430 23 would pass as a point; only the missing line end tells that it was cut short,
        // so an unfinished last line does not count.
        QTest::newRow("a torn last line")
            << kHeader + "company 7203\nprev 2340\n32400 2356.5 gap\n32415 2357\n32430 23" << good;
        QTest::newRow("torn in the header") << QByteArray("tickora-day 1 2026-1") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("no header") << QByteArray("company 7203\n32400 2356.5\n") << QString();
        QTest::newRow("another version")
            << QByteArray("tickora-day 2 2026-12-16\ncompany 7203\n32400 2356.5\n") << QString();
        QTest::newRow("another day")
            << QByteArray("tickora-day 1 2026-12-15\ncompany 7203\n32400 2356.5\n") << QString();
        // Lines with too few or too many words or an unknown third word are skipped one by one.
        // The last line is a good one: blanks around it and a tab between its words are allowed.
        QTest::newRow("garbage lines")
            << kHeader +
                   "hello\n\n32400\n7203 prev 2340\ncompany\ncompany 7203 6758\ncompany 7203\n"
                   "prev\nprev 2340 1\nprev 2340\n\x01\x02\xff\n32400 2356.5 gap\n32415 abc\n"
                   "32415 2357 joined\n32415 2357 gap x\n  32415\t2357  \n"
            << good;
        QTest::newRow("points before a company")
            << kHeader + "32000 1\nprev 5\ncompany 7203\nprev 2340\n32400 2356.5 gap\n32415 2357\n"
            << good;
        // prev inf follows the good prev, so a refused value must not wipe the one already read.
        // The refused prices at 32400 must not use up that second either, since 2356.5 comes after
        // them.
        QTest::newRow("bad prices")
            << kHeader + "company 7203\nprev 0\nprev -1\nprev nan\nprev 2340\nprev inf\n32400 0\n"
                         "32400 -5\n32400 nan\n32400 inf\n32400 1e999\n32400 0x10\n32400 2356.5\n"
                         "32415 2357\n"
            << good;
        QTest::newRow("bad seconds")
            << kHeader + "company 7203\nprev 2340\n-1 5\n86400 5\n+32000 5\n32000.5 5\n"
                         "99999999999 5\n0x7e90 5\n32400 2356.5\n32415 2357\n86400 6\n"
            << good;
        // A point must come at least 15 s after the last one kept: 32414 is 14 s after 32400 and
        // goes, 32415 is just far enough. Of two prices for one second the first wins.
        QTest::newRow("out of order, duplicate, too close")
            << kHeader + "company 7203\nprev 2340\n32400 2356.5\n32400 1\n32414 1\n32300 1\n"
                         "32415 2357\n32415 2\n"
            << good;
        // Points below a refused code belong to nobody. The last company line, a full-width digit,
        // comes after 7203, so 32430 would land in 7203 if a bad company line left the earlier
        // company current.
        QTest::newRow("bad codes")
            << kHeader + "company 123456789\n32400 1\ncompany 72-3\n32400 1\ncompany \xe3\x83\x88\n"
                         "32400 1\ncompany 7203\nprev 2340\n32400 2356.5 gap\n32415 2357\n"
                         "company \xef\xbc\x97\n32430 1\n"
            << good;
        // The second 7203 section carries on the first: its prev is taken, 32415 is appended and
        // the repeated 32415 is dropped.
        QTest::newRow("a company twice")
            << kHeader + "company 7203\n32400 2356.5\ncompany 130A\n32400 5 gap\ncompany 7203\n"
                         "prev 2340\n32415 2357\n32415 3\n"
            << QStringLiteral("130A: 32400 5 gap | ") + good;
        // The points lie almost a day apart, yet the second is joined: a gap comes from the word
        // in the line or from being the company's first point, not from the distance.
        QTest::newRow("the long day's last second") << kHeader + "company 7203\n0 1\n86399 2\n"
                                                    << QStringLiteral("7203: 0 1 gap, 86399 2");
    }

    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const store::Day day = store::read(text, kDay);
        QCOMPARE(describe(day), expected);
        for (const DaySeries& s : day)
            QCOMPARE(s.day, kDay);
    }

    void hugeCounts()
    {
        QByteArray text = kHeader;
        for (int c = 0; c < 100; ++c) {
            text += "company " + QByteArray::number(1000 + c) + "\n";
            // 3000 points at 15 s end at 44985, still within the day, so it is the limit on points
            // that cuts company 1000.
            for (int i = 0; i < (c == 0 ? 3000 : 2); ++i)
                text += QByteArray::number(i * 15) + " 100\n";
        }
        store::Day day = store::read(text, kDay);
        QCOMPARE(day.size(), store::kMaxCompanies);
        QCOMPARE(day.value(QStringLiteral("1000")).points.size(), store::kMaxPoints);
        QVERIFY(!day.contains(QStringLiteral("1064")));

        // A file past the size read: what is before it counts.
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(store::fileName(kDay)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kHeader + "company 7203\n32400 5\n");
        const QByteArray junk(1024 * 1024, 'x');
        for (int i = 0; i < 5; ++i)
            file.write(junk + "\n32400 6\n");
        // Closing flushes what QFile still buffers before readFile() opens the same file.
        file.close();
        day = store::readFile(dir.path(), kDay);
        QCOMPARE(describe(day), QStringLiteral("7203: 32400 5 gap"));
    }

    void roundTrip()
    {
        store::Day day;
        // Prices that a shorter number format would change: 0.1 has no exact double, 1e-5 is tiny,
        // and 2357.0000000000005 is the next double above 2357 and needs all 17 digits.
        day.insert(QStringLiteral("7203"), DaySeries{kDay,
                                                     2340.5,
                                                     {{32400, 2356.5, false},
                                                      {32415, 0.1, true},
                                                      {32430, 1234567.891, true},
                                                      {45000, 1e-5, false},
                                                      {55800, 2357.0000000000005, true}}});
        day.insert(QStringLiteral("130A"), DaySeries{kDay, std::nullopt, {{86399, 3, false}}});
        day.insert(QStringLiteral("9984"), DaySeries{kDay, 8000, {}});
        const QByteArray text = store::write(kDay, day);
        QVERIFY2(text.contains("\n32400 2356.5 gap\n"), text.constData());
        QVERIFY(text.startsWith(kHeader));
        const store::Day back = store::read(text, kDay);
        QCOMPARE(describe(back), describe(day));
        for (auto it = day.cbegin(); it != day.cend(); ++it) {
            QCOMPARE(back[it.key()].points, it.value().points);
            QCOMPARE(back[it.key()].prev, it.value().prev);
        }
        // Writing what was read must give the same bytes, so the order of the companies in the
        // text has to be stable.
        QCOMPARE(store::write(kDay, back), text);

        const store::Day big = bigDay(20, 0.125);
        const QByteArray bigText = store::write(kDay, big);
        QCOMPARE(describe(store::read(bigText, kDay)), describe(big));
        QVERIFY2(bigText.size() < 1000 * 1000, QByteArray::number(bigText.size()).constData());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("day");
        QTest::newRow("a day") << QStringLiteral("day-2026-12-16.txt") << kDay;
        QTest::newRow("a temporary file") << QStringLiteral("day-2026-12-16.txt.AbC123") << QDate();
        QTest::newRow("no such date") << QStringLiteral("day-2026-02-30.txt") << QDate();
        QTest::newRow("short") << QStringLiteral("day-2026-1-16.txt") << QDate();
        QTest::newRow("upper case") << QStringLiteral("DAY-2026-12-16.TXT") << QDate();
        QTest::newRow("full-width digits") << QStringLiteral("day-２０２６-12-16.txt") << QDate();
        QTest::newRow("another file") << QStringLiteral("notes.txt") << QDate();
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QDate, day);
        const std::optional<QDate> read = store::dayOfFileName(name);
        QCOMPARE(read.value_or(QDate()), day);
        if (day.isValid())
            QCOMPARE(store::fileName(day), name);
    }

    void oldestKept_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("oldest");
        // Five trading days are kept, today included when it is one: 16, 15, 14, 11 and 10
        // December for the Wednesday. On Saturday the 19th the count starts at the 18th. From 4
        // January it goes back over 30, 29, 28 and 25 December.
        QTest::newRow("a Wednesday") << kDay << QDate(2026, 12, 10);
        QTest::newRow("a Saturday") << QDate(2026, 12, 19) << QDate(2026, 12, 14);
        QTest::newRow("after the year-end break") << QDate(2027, 1, 4) << QDate(2026, 12, 25);
    }

    void oldestKept()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, oldest);
        QCOMPARE(store::oldestKept(today), oldest);
    }

    // Of seven trading days' files the last five stay; anything else in the
    // folder is left alone but the old days' cut-off writes.
    void loadRemovesOldDays()
    {
        QTemporaryDir dir;
        const QList<QDate> days = {QDate(2026, 12, 8),  QDate(2026, 12, 9),  QDate(2026, 12, 10),
                                   QDate(2026, 12, 11), QDate(2026, 12, 14), QDate(2026, 12, 15),
                                   QDate(2026, 12, 16)};
        store::Day one;
        one.insert(QStringLiteral("7203"), DaySeries{kDay, std::nullopt, {{32400, 1, false}}});
        for (const QDate& d : days)
            QVERIFY(store::writeFile(dir.path(), d, one));
        // Of these only day-2026-12-08.txt.Ab12Cd must go, the cut-off write of a removed day. The
        // one of 16 December belongs to a day still kept, and both names with 1 December stay in
        // spite of their old date.
        for (const char* other : {"notes.txt", "day-2026-12-01.bak", "day-2026-12-08.txt.Ab12Cd",
                                  "day-2026-12-16.txt.Ab12Cd", "day-2026-12-01.txt.~"}) {
            QFile f(QDir(dir.path()).filePath(QLatin1String(other)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QDateTime now(QDate(2026, 12, 16), QTime(10, 0), QTimeZone(9 * 3600));
        // The clock is passed in, so the days are counted back from 16 December whatever the
        // machine's date; the oldest kept is the 10th.
        DayHistory history(dir.path(), [&now] { return now; });
        history.load();
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left,
                 (QStringList{"day-2026-12-01.bak", "day-2026-12-01.txt.~", "day-2026-12-10.txt",
                              "day-2026-12-11.txt", "day-2026-12-14.txt", "day-2026-12-15.txt",
                              "day-2026-12-16.txt", "day-2026-12-16.txt.Ab12Cd", "notes.txt"}));
        QVERIFY(history.series(QStringLiteral("7203")));
    }

    // A child writing a big day over and over is killed at random moments:
    // each time the day's file is the old one or the new one, whole.
    void killedWhileWriting()
    {
        QTemporaryDir dir;
        const QByteArray a = store::write(kDay, bigDay(20, 0));
        const QByteArray b = store::write(kDay, bigDay(20, 0.25));
        const QString path = QDir(dir.path()).filePath(store::fileName(kDay));
        for (int round = 0; round < 8; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--keep-saving"), dir.path()});
            QVERIFY(child.waitForStarted(30000));
            // waitForReadyRead() may return with part of a line, so the loop goes on until a whole
            // one is there.
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(60000), "the child did not start writing");
            QCOMPARE(child.readLine().trimmed(), QByteArray("SAVING"));
            // SAVING comes after the first two writes, so the file exists before the kill. The
            // random 5 to 149 ms let the kill fall at varying points of the later writes.
            QTest::qSleep(QRandomGenerator::global()->bounded(5, 150));
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY2(text == a || text == b,
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(text.size())));
            const QString read = describe(store::readFile(dir.path(), kDay));
            QVERIFY(read == describe(store::read(a, kDay)) ||
                    read == describe(store::read(b, kDay)));
            // A kill may leave a temporary file behind, and the folder is reused in all rounds.
            // That is allowed as long as the name does not read as a day's file.
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
                if (name != store::fileName(kDay))
                    QVERIFY2(!store::dayOfFileName(name), qPrintable(name));
            }
        }
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The folder as the system gave it (arguments() reads the wide command
    // line on Windows).
    if (argc == 3 && std::strcmp(argv[1], "--keep-saving") == 0)
        return keepSaving(QCoreApplication::arguments().at(2));
    TestDayStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_day_store.moc"
