// Which platform the program asks Qt for, by what the session offers and
// what the user chose.
#include "platform/platform_choice.h"

#include <QTest>

using tickora::platform::platformFor;
using tickora::platform::SessionDisplays;

// An empty result means that nothing is requested, so Qt's default or the user's own setting stays
// in force. The two tables pass plain values in; only readsTheEnvironment touches the process
// environment.
class TestPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("userPlatform");
        QTest::addColumn<QString>("platform");
        // Both displays are on offer here, and X11 wins: the program then runs through XWayland.
        QTest::newRow("Wayland with XWayland") << "wayland"
                                               << ":0"
                                               << "wayland-0"
                                               << ""
                                               << "xcb";
        // Either sign of Wayland is enough by itself: the session type here, the socket name in
        // the next row.
        QTest::newRow("Wayland, the type alone") << "wayland"
                                                 << ":1"
                                                 << ""
                                                 << ""
                                                 << "xcb";
        QTest::newRow("Wayland, the socket alone") << ""
                                                   << ":0"
                                                   << "wayland-0"
                                                   << ""
                                                   << "xcb";
        // With no socket named, the type is the only sign of Wayland, so a case-sensitive
        // comparison would give an empty result here.
        QTest::newRow("Wayland, capitals") << "Wayland"
                                           << ":0"
                                           << ""
                                           << ""
                                           << "xcb";
        // An empty DISPLAY means no X server to connect to, and asking for xcb would keep the
        // program from starting.
        QTest::newRow("Wayland without X11") << "wayland"
                                             << ""
                                             << "wayland-0"
                                             << ""
                                             << "";
        QTest::newRow("the user chose Wayland") << "wayland"
                                                << ":0"
                                                << "wayland-0"
                                                << "wayland"
                                                << "";
        // The result is what to request, not what ends up in use: xcb is already set by the user,
        // so it is still empty.
        QTest::newRow("the user chose X11") << "wayland"
                                            << ":0"
                                            << "wayland-0"
                                            << "xcb"
                                            << "";
        // The user's value may carry plugin options after a colon; it counts as a choice whatever
        // it says.
        QTest::newRow("the user's choice with options") << "wayland"
                                                        << ":0"
                                                        << "wayland-0"
                                                        << "offscreen:fontengine=freetype"
                                                        << "";
        // A single space is treated like an unset variable, so type "wayland" with display ":0"
        // leads to xcb as usual.
        QTest::newRow("a blank choice is none") << "wayland"
                                                << ":0"
                                                << ""
                                                << " "
                                                << "xcb";
        QTest::newRow("X11 session") << "x11"
                                     << ":0"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("a console") << "tty"
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("nothing said") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
        // DISPLAY alone is no sign of Wayland, so nothing is overridden.
        QTest::newRow("X11 alone, no type") << ""
                                            << ":0"
                                            << ""
                                            << ""
                                            << "";
    }
    void choice()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, userPlatform);
        QFETCH(QString, platform);
        // The braces fill the struct by position, and all four fields are byte arrays: a swapped
        // pair would still compile.
        QCOMPARE(platformFor(SessionDisplays{sessionType.toUtf8(), display.toUtf8(),
                                             waylandDisplay.toUtf8(), userPlatform.toUtf8()}),
                 platform.toUtf8());
    }

    // On Windows the font engine is chosen unless the user chose a platform.
    void windowsChoice_data()
    {
        QTest::addColumn<QByteArray>("userPlatform");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("nothing chosen")
            << QByteArray() << QByteArray("windows:fontengine=directwrite");
        // Blank text counts as no choice here too, as in the table above.
        QTest::newRow("blank") << QByteArray("  ") << QByteArray("windows:fontengine=directwrite");
        QTest::newRow("the user's engine")
            << QByteArray("windows:fontengine=freetype") << QByteArray();
        QTest::newRow("offscreen") << QByteArray("offscreen") << QByteArray();
    }
    void windowsChoice()
    {
        QFETCH(QByteArray, userPlatform);
        QFETCH(QByteArray, platform);
        QCOMPARE(tickora::platform::windowsPlatformFor(userPlatform), platform);
    }

    // What the process is started with is what is read.
    void readsTheEnvironment()
    {
        // The four values all differ, so a field filled from the wrong variable shows up below.
        // They replace the real environment of this process and are not put back, which a test
        // added after this one would notice.
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("DISPLAY", ":7");
        qputenv("WAYLAND_DISPLAY", "wayland-1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        const SessionDisplays session = tickora::platform::currentSessionDisplays();
        QCOMPARE(session.sessionType, QByteArray("wayland"));
        QCOMPARE(session.x11Display, QByteArray(":7"));
        QCOMPARE(session.waylandDisplay, QByteArray("wayland-1"));
        QCOMPARE(session.userPlatform, QByteArray("xcb"));
        // Has to go before choosePlatform(): left at "xcb" it would count as the user's choice,
        // and the check for xcb below would pass even if nothing had been set.
        qunsetenv("QT_QPA_PLATFORM");
        tickora::platform::choosePlatform();
#if defined(Q_OS_WIN)
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("windows:fontengine=directwrite"));
#elif defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // The three variables still set describe Wayland with X display ":7", which is the first
        // row of choice_data again.
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
#else
        QVERIFY(qgetenv("QT_QPA_PLATFORM").isEmpty());
#endif
    }
};

// No application object is created. Qt reads QT_QPA_PLATFORM while constructing a GUI application,
// so a program has to call choosePlatform() before that.
QTEST_APPLESS_MAIN(TestPlatformChoice)
#include "tst_platform_choice.moc"
