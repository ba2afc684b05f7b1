/*
 * Checks the window placement arithmetic and the reading of stored coordinates against tables of
 * hand-worked values. A slot ending in _data fills a table of inputs and expected results, and Qt
 * Test runs the slot of the same name once per row, where QFETCH pulls the columns out by name.
 * The rules take rectangles, numbers and variants as arguments, so the rows need no real screen or
 * window and share no state. The settings round trip is the one test here that writes a file.
 */
#include "shell/window/placement_rules.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

using namespace tickora::shell;

// QFETCH looks a column up by its name and type at run time, so a mismatch with the _data slot
// still compiles and fails only when the test runs. Change both together.
class TestPlacementRules : public QObject {
    Q_OBJECT
private slots:
    // A position is held between the area's top left and the last point where the window still
    // fits: area origin plus area size minus window size. For 320x400 in 1920x1040 that is (1600,
    // 640), so x 1800 comes back as 1600.
    void clamp_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QRect fullHd(0, 0, 1920, 1040);
        QTest::newRow("inside stays") << QRect(100, 100, 320, 400) << fullHd << QPoint(100, 100);
        // Sits exactly on both limits (1600 + 320 = 1920, 640 + 400 = 1040). An off-by-one from
        // QRect's inclusive right() and bottom() would move it.
        QTest::newRow("touching right edge stays")
            << QRect(1600, 640, 320, 400) << fullHd << QPoint(1600, 640);
        QTest::newRow("past right edge") << QRect(1800, 50, 320, 400) << fullHd << QPoint(1600, 50);
        QTest::newRow("past bottom edge")
            << QRect(100, 900, 320, 400) << fullHd << QPoint(100, 640);
        QTest::newRow("above and left") << QRect(-50, -30, 320, 400) << fullHd << QPoint(0, 0);
        QTest::newRow("below a top taskbar")
            << QRect(10, 0, 320, 400) << QRect(0, 40, 1920, 1040) << QPoint(10, 40);
        // The far limit, 300 - 320 = -20, lies before the near limit 0. The near one must win, or
        // the header would leave the screen.
        QTest::newRow("larger than area sticks out right and bottom, header on screen")
            << QRect(100, 100, 320, 900) << QRect(0, 0, 300, 600) << QPoint(0, 0);
        QTest::newRow("larger than area from far left")
            << QRect(-500, -500, 320, 900) << QRect(0, 0, 300, 600) << QPoint(0, 0);
        // Each axis is judged alone: x 700 fits below 1024 - 320 = 704 and stays, while 560 - 1051
        // is negative, so y goes to the top.
        QTest::newRow("taller than a small screen's area below a taskbar")
            << QRect(700, -451, 320, 1051) << QRect(0, 0, 1024, 560) << QPoint(700, 0);
        // The right limit is -1920 + 1920 - 320 = -320, and y rises from -300 to -200. Code that
        // took the origin as zero would fail here.
        QTest::newRow("negative-origin area, past its right and top")
            << QRect(-100, -300, 320, 500) << QRect(-1920, -200, 1920, 1080) << QPoint(-320, -200);
        QTest::newRow("negative-origin area, past its left and bottom")
            << QRect(-2500, 500, 320, 500) << QRect(-1920, -200, 1920, 1080) << QPoint(-1920, 380);
        QTest::newRow("second monitor")
            << QRect(3100, 500, 320, 400) << QRect(1920, 0, 1280, 984) << QPoint(2880, 500);
    }
    void clamp()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(clampToArea(window, area), expected);
    }

    // The expected x is area.right() - 320 - 18 and y is top + 18. QRect::right() is the last
    // column inside, so a 1920 wide area gives 1919 - 338 = 1581, not 1582.
    void defaultPlace_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("1920 wide at origin") << QRect(0, 0, 1920, 1040) << QPoint(1581, 18);
        QTest::newRow("offset area") << QRect(1920, 30, 1280, 994) << QPoint(2861, 48);
        // The default position does not clamp: 199 - 338 = -139 lies left of the area and is
        // returned as it is.
        QTest::newRow("narrower than the window, not clamped")
            << QRect(0, 0, 200, 100) << QPoint(-139, 18);
    }
    void defaultPlace()
    {
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(defaultPosition(area, 320), expected);
    }

    // The tab is flush with the right edge, counted from the full width: 1920 - 58 = 1862. Its y
    // is held between the area's top and 1040 - 64 = 976.
    void edgeTab_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("preferredY");
        QTest::addColumn<QPoint>("expected");
        const QRect fullHd(0, 0, 1920, 1040);
        QTest::newRow("inside") << fullHd << 468 << QPoint(1862, 468);
        QTest::newRow("above the area") << fullHd << -20 << QPoint(1862, 0);
        QTest::newRow("last allowed row") << fullHd << 976 << QPoint(1862, 976);
        QTest::newRow("below the area") << fullHd << 1000 << QPoint(1862, 976);
        QTest::newRow("second monitor") << QRect(1920, 100, 1280, 924) << 50 << QPoint(3142, 100);
        // The lowest row would be 50 - 64 = -14, above the area, so the top wins just as it does
        // for an oversized window.
        QTest::newRow("area shorter than the tab keeps its top")
            << QRect(0, 0, 100, 50) << 10 << QPoint(42, 0);
    }
    void edgeTab()
    {
        QFETCH(QRect, area);
        QFETCH(int, preferredY);
        QFETCH(QPoint, expected);
        QCOMPARE(edgeTabPosition(area, preferredY, QSize(58, 64)), expected);
    }

    // The tab is centred on the window's middle: y plus half the height, less half of the tab's
    // 64. For 436 and 128 that is 436 + 64 - 32 = 468.
    void stashY_data()
    {
        QTest::addColumn<int>("windowY");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("expected");
        QTest::newRow("centre at 500") << 436 << 128 << 468;
        QTest::newRow("odd height rounds down") << 100 << 401 << 268;
        // The middle is -99.5 and must become -100, giving -132. Adding first and then dividing
        // with C++'s truncation towards zero would give -99 and -131.
        QTest::newRow("window above the screen") << -101 << 3 << -132;
        // Half of -3 has to round to -2, giving -34; plain integer division yields -1 and would
        // give -33.
        QTest::newRow("negative half rounds down") << 0 << -3 << -34;
    }
    void stashY()
    {
        QFETCH(int, windowY);
        QFETCH(int, windowHeight);
        QFETCH(int, expected);
        QCOMPARE(stashPreferredY(windowY, windowHeight, 64), expected);
    }

    // In rows where ok is false the expected 0 is a filler that is not compared.
    void coordinate_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        constexpr int intMax = std::numeric_limits<int>::max();
        constexpr int intMin = std::numeric_limits<int>::min();
        QTest::newRow("int") << QVariant(1581) << true << 1581;
        QTest::newRow("negative int") << QVariant(-40) << true << -40;
        QTest::newRow("uint") << QVariant(5u) << true << 5;
        QTest::newRow("long long at int min") << QVariant(qlonglong(intMin)) << true << intMin;
        // The cast comes before the addition, so the sum is made in 64 bits; intMax + 1 as an int
        // would overflow.
        QTest::newRow("long long past int max") << QVariant(qlonglong(intMax) + 1) << false << 0;
        QTest::newRow("text") << QVariant(QStringLiteral("1581")) << true << 1581;
        QTest::newRow("text negative") << QVariant(QStringLiteral("-18")) << true << -18;
        QTest::newRow("text plus sign") << QVariant(QStringLiteral("+7")) << true << 7;
        QTest::newRow("text leading zeros") << QVariant(QStringLiteral("007")) << true << 7;
        QTest::newRow("text int max") << QVariant(QStringLiteral("2147483647")) << true << intMax;
        QTest::newRow("text int min") << QVariant(QStringLiteral("-2147483648")) << true << intMin;
        QTest::newRow("text past int max") << QVariant(QStringLiteral("2147483648")) << false << 0;
        QTest::newRow("text past int min") << QVariant(QStringLiteral("-2147483649")) << false << 0;
        QTest::newRow("text very long")
            << QVariant(QStringLiteral("123456789012345678901234567890")) << false << 0;
        QTest::newRow("text fraction") << QVariant(QStringLiteral("12.5")) << false << 0;
        // Text must be a plain integer, so "12.0" is refused although the double 12.0 further down
        // is accepted.
        QTest::newRow("text point zero") << QVariant(QStringLiteral("12.0")) << false << 0;
        QTest::newRow("text word") << QVariant(QStringLiteral("abc")) << false << 0;
        QTest::newRow("text empty") << QVariant(QString()) << false << 0;
        QTest::newRow("text sign only") << QVariant(QStringLiteral("-")) << false << 0;
        QTest::newRow("text two signs") << QVariant(QStringLiteral("+-3")) << false << 0;
        QTest::newRow("text leading space") << QVariant(QStringLiteral(" 12")) << false << 0;
        QTest::newRow("text trailing space") << QVariant(QStringLiteral("12 ")) << false << 0;
        // These are digits to Unicode but not ASCII, and they must not be read as 12.
        QTest::newRow("text fullwidth digits") << QVariant(QStringLiteral("１２")) << false << 0;
        QTest::newRow("double whole") << QVariant(12.0) << true << 12;
        QTest::newRow("double negative whole") << QVariant(-3.0) << true << -3;
        QTest::newRow("double fraction") << QVariant(12.5) << false << 0;
        QTest::newRow("double past int max") << QVariant(1e10) << false << 0;
        QTest::newRow("double NaN") << QVariant(std::nan("")) << false << 0;
        // QVariant itself would convert true to 1, so a bool has to be turned away by its type
        // before any conversion.
        QTest::newRow("bool true") << QVariant(true) << false << 0;
        QTest::newRow("bool false") << QVariant(false) << false << 0;
        QTest::newRow("absent") << QVariant() << false << 0;
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("12")}) << false << 0;
    }
    void coordinate()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        const std::optional<int> read = storedCoordinate(value);
        // The presence check comes first because QCOMPARE leaves the function on failure, which
        // keeps an empty optional from being dereferenced below.
        QCOMPARE(read.has_value(), ok);
        if (ok)
            QCOMPARE(*read, expected);
    }

    // Integers written to a settings file come back as whatever the format
    // stores (text in an INI file); they must still read as the same numbers.
    void coordinateSurvivesSettingsRoundTrip()
    {
        // Declared before the settings objects so that it is destroyed after them, and the folder
        // is removed once they are done with the file.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("tickora.ini"));
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("window/x"), -1280);
            settings.setValue(QStringLiteral("window/y"), 18);
            // QSettings may delay its writes; sync() forces them now, so that status() can report
            // a failed write.
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(storedCoordinate(settings.value(QStringLiteral("window/x"))), -1280);
        QCOMPARE(storedCoordinate(settings.value(QStringLiteral("window/y"))), 18);
        // This key was not written, so value() returns an invalid variant, which must read as no
        // coordinate rather than 0.
        QCOMPARE(storedCoordinate(settings.value(QStringLiteral("window/z"))), std::nullopt);
    }

    // A screen containing the centre wins over the window's own screen. The rows with a hit pass
    // the other screen as windowScreen, so a wrong fall back to it would show.
    void screenChoice_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("windowScreen");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the first") << QPoint(100, 100) << 1 << 0;
        QTest::newRow("on the second") << QPoint(2000, 500) << 0 << 1;
        QTest::newRow("last column of the first") << QPoint(1919, 0) << 1 << 0;
        QTest::newRow("first column of the second") << QPoint(1920, 0) << 0 << 1;
        // The second screen ends at row 1023 and the first at column 1919, so (2000, 1050) is on
        // neither and the window's screen decides.
        QTest::newRow("in the gap below the second, window's screen")
            << QPoint(2000, 1050) << 1 << 1;
        QTest::newRow("nowhere, no window screen: primary") << QPoint(-50, -50) << -1 << 0;
        // Index 7 is outside the two-screen list and must be treated like -1, not used to index
        // it.
        QTest::newRow("nowhere, bad window screen: primary") << QPoint(-50, -50) << 7 << 0;
    }
    void screenChoice()
    {
        QFETCH(QPoint, centre);
        QFETCH(int, windowScreen);
        QFETCH(int, expected);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(chooseScreenIndex(centre, screens, windowScreen, 0), expected);
    }

    // With an empty list even the primary index 0 names nothing, so the answer is -1 and callers
    // must check for it.
    void noScreensAtAll() { QCOMPARE(chooseScreenIndex(QPoint(0, 0), {}, -1, 0), -1); }
};

// A QCoreApplication is enough for these rules, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPlacementRules)
#include "tst_placement_rules.moc"
