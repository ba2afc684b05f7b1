// The look switched while the program runs: from the tray's menu, from the
// window's own menu without a tray, and by the desktop's preference; every
// open window follows at once, and the choice is kept.
#include "core/app_constants.h"
#include "menus.h"
#include "settings.h"
#include "shell/centres/centre_controller.h"
#include "shell/quote/quote_panel.h"
#include "shell/quote/suggestion_popup.h"
#include "shell/theme/style.h"
#include "shell/theme/theme_controller.h"
#include "shell/tray/tray_controller.h"
#include "shell/window/edge_tab.h"
#include "shell/window/tickora_window.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using tickora::app::Application;
using tickora::shell::Theme;
using tickora::shell::ThemeChoice;

namespace {

// The mean lightness of a widget as drawn, 0 (black) to 255 (white).
int meanLightness(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightness();
    return int(sum / qMax(1, image.width() * image.height()));
}

} // namespace

class TestWindowTheme : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<Application> makeWindow(bool withTray = true)
    {
        return tickora::test::makeWindow(
            tickora::test::windowOptions(m_dir.filePath("none.json"), withTray));
    }

    // Shows the window and waits for the work after its first frame, which
    // asks the desktop.
    static bool showSettled(Application& app)
    {
        QSignalSpy firstFrame(app.window(), &tickora::shell::TickoraWindow::firstFrameShown);
        app.show();
        return QTest::qWaitForWindowExposed(app.window()) &&
               (!firstFrame.isEmpty() || firstFrame.wait(5000));
    }

    // Every program window on screen wears its sheet in `theme`.
    static void expectLook(Application& app, QDialog* centre, Theme theme)
    {
        using namespace tickora::shell;
        QCOMPARE(app.window()->styleSheet(), mainWindowStyleSheet(theme));
        QCOMPARE(app.window()->edgeTab()->styleSheet(), edgeTabStyleSheet(theme));
        QCOMPARE(app.suggestions()->styleSheet(), suggestionPopupStyleSheet(theme));
        if (centre)
            QCOMPARE(centre->styleSheet(), centreStyleSheet(theme));
        const int lightness = meanLightness(app.window());
        if (theme == Theme::Dark)
            QVERIFY2(lightness < 90, qPrintable(QString::number(lightness)));
        else
            QVERIFY2(lightness > 160, qPrintable(QString::number(lightness)));
    }

    static void store(const QString& key, const QString& value)
    {
        QSettings settings(tickora::kSettingsOrganization, tickora::kSettingsApplication);
        if (key.isEmpty())
            settings.clear();
        else
            settings.setValue(key, value);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tickora::test::useSettingsIn(m_dir.filePath("settings"));
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("TICKORA_SERVICE_ORIGIN", "https://orivex.test");
        // No desktop to ask: the desktop's answer is the tests' own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }
    void init()
    {
        store(QString(), QString());
        tickora::shell::applyTheme(Theme::Light);
    }

    // The tray's choice restyles the window and an open centre at once, and
    // the next start comes up in it.
    void theTrayChoiceRestylesEveryOpenWindow()
    {
        {
            auto w = makeWindow();
            QVERIFY(showSettled(*w));
            QCOMPARE(w->theme()->choice(), ThemeChoice::System);
            Application* app = w.get();
            // The centre runs its own loop; the switches happen while it is
            // open, and it is closed after them.
            bool switched = false;
            connect(
                w->centres(), &tickora::shell::CentreController::centreOpened, this,
                [app, &switched](QDialog* centre) {
                    QTimer::singleShot(0, centre, [app, centre, &switched] {
                        expectLook(*app, centre, Theme::Light);
                        tickora::test::menuEntry(app->tray()->themeMenu(), QStringLiteral("ダーク"))
                            ->trigger();
                        QCOMPARE(tickora::test::storedText("view/theme"), QStringLiteral("dark"));
                        expectLook(*app, centre, Theme::Dark);
                        // The application palette reaches what no sheet does.
                        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 60);
                        tickora::test::menuEntry(app->tray()->themeMenu(), QStringLiteral("ライト"))
                            ->trigger();
                        QCOMPARE(tickora::test::storedText("view/theme"), QStringLiteral("light"));
                        expectLook(*app, centre, Theme::Light);
                        tickora::test::menuEntry(app->tray()->themeMenu(), QStringLiteral("ダーク"))
                            ->trigger();
                        switched = true;
                        centre->close();
                    });
                });
            w->centres()->openNewsCentre();
            QVERIFY(switched);
        }
        tickora::shell::applyTheme(Theme::Light); // as a new process starts
        auto again = makeWindow();
        QVERIFY(tickora::test::menuEntry(again->tray()->themeMenu(), QStringLiteral("ダーク"))
                    ->isChecked());
        QVERIFY(showSettled(*again));
        expectLook(*again, nullptr, Theme::Dark);
    }

    // The desktop's preference counts only while the choice is to follow it.
    void theDesktopCountsOnlyWhenFollowed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Theme>("onDarkDesktop");
        QTest::newRow("follow") << "system" << Theme::Dark;
        QTest::newRow("nothing stored") << QString() << Theme::Dark;
        QTest::newRow("light") << "light" << Theme::Light;
        QTest::newRow("dark") << "dark" << Theme::Dark;
    }
    void theDesktopCountsOnlyWhenFollowed()
    {
        QFETCH(QString, stored);
        QFETCH(Theme, onDarkDesktop);
        if (!stored.isNull())
            store("view/theme", stored);
        auto w = makeWindow();
        QVERIFY(showSettled(*w));
        w->theme()->desktopChanged(true);
        expectLook(*w, nullptr, onDarkDesktop);
        w->theme()->desktopChanged(false);
        expectLook(*w, nullptr, stored == "dark" ? Theme::Dark : Theme::Light);
    }

    // A start on a dark desktop is dark from its first frame: what the
    // desktop said last is kept. Here no desktop answers once the window is
    // up, which reads as light.
    void aStartOnADarkDesktopIsDarkAtOnce()
    {
        {
            auto w = makeWindow();
            w->theme()->desktopChanged(true);
        }
        tickora::shell::applyTheme(Theme::Light);
        auto w = makeWindow();
        QCOMPARE(tickora::shell::currentTheme(), Theme::Dark);
        QCOMPARE(w->window()->styleSheet(), tickora::shell::mainWindowStyleSheet(Theme::Dark));
        QVERIFY(showSettled(*w));
        QTRY_COMPARE(tickora::shell::currentTheme(), Theme::Light);
        expectLook(*w, nullptr, Theme::Light);
        QCOMPARE(tickora::test::storedText("view/desktop_theme"), QStringLiteral("light"));
    }

    // Without a tray the window's own menu offers the same choice.
    void withoutATrayTheWindowsMenuOffersIt()
    {
        auto w = makeWindow(false);
        QVERIFY(showSettled(*w));
        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* entry : menu->actions())
                seen << entry->text();
            QMenu* theme = tickora::test::menuEntry(menu, QStringLiteral("テーマ"))->menu();
            QVERIFY(theme);
            tickora::test::menuEntry(theme, QStringLiteral("ダーク"))->trigger();
            menu->close();
        });
        emit w->window()->menuRequested(w->window()->mapToGlobal(QPoint(20, 80)));
        QCOMPARE(seen, QStringList({"自動更新", "テーマ"}));
        QCOMPARE(tickora::test::storedText("view/theme"), QStringLiteral("dark"));
        expectLook(*w, nullptr, Theme::Dark);
    }
};

QTEST_MAIN(TestWindowTheme)
#include "tst_window_theme.moc"
