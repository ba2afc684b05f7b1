// The widgets of the Windows program laid out by Qt's Windows platform
// under Wine, on a real (virtual) display: every mark and emoji the widget
// shows (the bell, the stash and hide buttons, the star, the watchlist's
// menu button, the edge tab's count, the centres' headings and priorities,
// the tray menu's entries and the balloons' titles) goes through the font
// engine the program chose, and every text gets a sane width. The colour
// emoji are what made the GDI engine fault; Wine's DirectWrite draws them
// as boxes, which is fine here: only the layout is judged, never glyphs'
// pixels. Run by wine_look.sh, which gives it the display and a prefix.

#include "alerts/feed_rules.h"
#include "platform/platform_choice.h"
#include "platform/win/personalize_key.h"
#include "settings.h"
#include "shell/centres/centre_dialog.h"
#include "shell/quote/day_chart.h"
#include "shell/theme/style.h"
#include "shell/theme/theme_controller.h"
#include "shell/watchlist/watchlist_panel.h"
#include "watchlist/watchlist.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>
#include <memory>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

using namespace tickora;

namespace {

const QByteArray kMaster = R"([
  {"code": "7203", "name": "トヨタ自動車", "market": "プライム"},
  {"code": "6758", "name": "ソニーグループ", "market": "プライム"}
])";

QStringList graphemesOf(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() > 0) {
        out << text.mid(from, finder.position() - from);
        from = finder.position();
    }
    return out;
}

// A character the colour emoji font draws, where Wine's DirectWrite may
// give a box: nothing is asked of its glyph.
bool isEmoji(const QString& grapheme)
{
    for (const char32_t c : grapheme.toUcs4())
        if (c >= 0x1F000)
            return true;
    return false;
}

// The faces Qt lays `text` out with in `font`; the characters other than
// emoji that found no glyph in any face; the letters and digits drawn in a
// face that is not one of the font's families (a fallback Windows chose).
struct Faces {
    QStringList families;
    QStringList missing;
    QStringList foreign;
};

Faces facesOf(const QFont& font, const QString& text)
{
    Faces faces;
    const QStringList chosen = font.families() << QFontInfo(font).family();
    const auto layOut = [&font](const QString& part) {
        QTextLayout layout(part, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        return layout.glyphRuns();
    };
    for (const QGlyphRun& run : layOut(text)) {
        const QString family = run.rawFont().familyName();
        if (!faces.families.contains(family))
            faces.families << family;
    }
    for (const QString& grapheme : graphemesOf(text)) {
        if (isEmoji(grapheme) || grapheme.trimmed().isEmpty())
            continue;
        const bool letter = grapheme.at(0).isLetterOrNumber();
        for (const QGlyphRun& run : layOut(grapheme)) {
            const QList<quint32> glyphs = run.glyphIndexes();
            if (glyphs.contains(0) && !faces.missing.contains(grapheme))
                faces.missing << grapheme;
            const QString family = run.rawFont().familyName();
            if (letter && !chosen.contains(family, Qt::CaseInsensitive))
                faces.foreign << grapheme + u'(' + family + u')';
        }
    }
    return faces;
}

// `text` shown in `font`: its width is that of its characters (between a
// quarter and three times the font's size each; a box is as wide as a
// character), every character but an emoji has a glyph of some face, every
// letter and digit one of a family the font names, and the faces are
// logged.
void checkText(const QString& what, const QFont& font, const QString& text)
{
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    const int size = QFontInfo(font).pixelSize();
    const auto count = graphemesOf(text).size();
    const Faces faces = facesOf(font, text);
    qInfo("%s: \"%s\" %d px in %s: %.1f px wide, faces %s", qUtf8Printable(what),
          qUtf8Printable(text), size, qUtf8Printable(QFontInfo(font).family()), width,
          qUtf8Printable(faces.families.join(QStringLiteral(", "))));
    QVERIFY2(size > 0, qUtf8Printable(what));
    QVERIFY2(width >= 0.25 * size * count && width <= 3.0 * size * count,
             qUtf8Printable(QStringLiteral("%1: %2 px for %3 characters of %4 px")
                                .arg(what)
                                .arg(width)
                                .arg(count)
                                .arg(size)));
    QVERIFY2(faces.missing.isEmpty(),
             qUtf8Printable(what + QStringLiteral(": no glyph for ") + faces.missing.join(u' ')));
    QVERIFY2(faces.foreign.isEmpty(),
             qUtf8Printable(what + QStringLiteral(": in a face not asked for: ") +
                            faces.foreign.join(u' ')));
}

// A widget on screen with room, drawn once through the font engine.
void checkShown(const QString& what, QWidget* widget)
{
    QVERIFY2(widget, qUtf8Printable(what));
    QVERIFY2(widget->isVisible(), qUtf8Printable(what));
    QVERIFY2(widget->width() > 0 && widget->height() > 0, qUtf8Printable(what));
    QVERIFY2(!widget->sizeHint().isEmpty(), qUtf8Printable(what));
    QVERIFY2(!widget->grab().isNull(), qUtf8Printable(what));
}

// Every label and button with a text under `root`, shown and laid out.
void checkTextsUnder(const QString& what, QWidget* root)
{
    int checked = 0;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        checkShown(what + u'/' + label->objectName(), label);
        checkText(what + u'/' + label->objectName(), label->font(), label->text());
        ++checked;
    }
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(root) || button->text().isEmpty())
            continue;
        checkShown(what + u'/' + button->objectName(), button);
        checkText(what + u'/' + button->objectName(), button->font(), button->text());
        ++checked;
    }
    QVERIFY2(checked > 0, qUtf8Printable(what));
}

// A menu popped up: every entry has room, its text laid out in the menu's
// font.
void checkMenu(const QString& what, QMenu* menu, QPoint at)
{
    menu->popup(at);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    checkShown(what, menu);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY2(!menu->actionGeometry(action).isEmpty(), qUtf8Printable(what + action->text()));
        QVERIFY2(menu->actionGeometry(action).width() >=
                     QFontMetrics(menu->font()).horizontalAdvance(action->text()),
                 qUtf8Printable(what + action->text()));
        checkText(what + u'/' + action->text(), menu->font(), action->text());
    }
    menu->hide();
}

} // namespace

class TestWineLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(test::startWindowTests(m_dir));
        qInfo("platform %s (QT_QPA_PLATFORM=%s), style %s",
              qUtf8Printable(QGuiApplication::platformName()),
              qgetenv("QT_QPA_PLATFORM").constData(),
              qUtf8Printable(QApplication::style()->name()));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
        QVERIFY2(QSystemTrayIcon::isSystemTrayAvailable(), "Wine reports no tray");
        const QString master =
            test::writeMaster(m_dir.filePath(QStringLiteral("companies.json")), kMaster);
        app::Options options = test::windowOptions(master);
        options.systemTrayAvailable = {};
        m_program = test::makeWindow(options);
        m_program->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
        for (const char* kind : {"QWidget", "QMenu", "QTipLabel", "QMessageBox"})
            qInfo("font of %s: %s (%s) %d pt", kind,
                  qUtf8Printable(QApplication::font(kind).families().join(u',')),
                  qUtf8Printable(QFontInfo(QApplication::font(kind)).family()),
                  QApplication::font(kind).pointSize());
        m_program->watchlist()->add(QStringLiteral("7203"));
        m_program->watchlist()->add(QStringLiteral("6758"));
    }
    void cleanupTestCase() { m_program.reset(); }

    // The look's families as Qt finds them here: Latin and Japanese text
    // each in a face that has them (the first family found, or the
    // fallback it ends with).
    void lookFamilies()
    {
        QFont font;
        font.setFamilies(shell::lookFontFamilies());
        font.setPixelSize(14);
        checkText(QStringLiteral("look, Latin"), font, QStringLiteral("ORVI Tickora 7203"));
        checkText(QStringLiteral("look, Japanese"), font,
                  QStringLiteral("企業名・証券コード トヨタ自動車 ｿﾆｰ"));
        QCOMPARE(font.families(), shell::lookFontFamilies());
    }

    // The whole window: header, quote panel, watchlist.
    void windowTexts()
    {
        checkShown(QStringLiteral("window"), m_program->window());
        checkTextsUnder(QStringLiteral("window"), m_program->window());
    }

    void headerMarks_data()
    {
        QTest::addColumn<int>("ir");
        QTest::addColumn<int>("news");
        QTest::newRow("nothing unread") << 0 << 0;
        QTest::newRow("unread") << 3 << 12;
    }
    void headerMarks()
    {
        QFETCH(int, ir);
        QFETCH(int, news);
        shell::HeaderBar* header = m_program->window()->header();
        const alerts::BadgeTexts texts = alerts::badgeTexts(ir, news);
        header->setBell(texts.bellText, texts.bellTooltip, texts.bellAccessibleName);
        m_program->window()->panel()->setNewsButtonText(texts.newsButtonText);
        for (QPushButton* button :
             {header->bellButton(), header->stashButton(), header->hideButton()}) {
            checkShown(button->text(), button);
            checkText(QStringLiteral("header"), button->font(), button->text());
        }
        auto* newsButton = m_program->window()->findChild<QPushButton*>("newsButton");
        checkText(QStringLiteral("news button"), newsButton->font(), newsButton->text());
        QCOMPARE(header->bellButton()->text(), texts.bellText);
    }

    void star_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("☆") << false;
        QTest::newRow("★") << true;
    }
    void star()
    {
        QFETCH(bool, watched);
        shell::QuotePanel* panel = m_program->window()->panel();
        panel->setWatched(watched);
        QCOMPARE(panel->watchButton()->text(), watched ? QStringLiteral("★") : QStringLiteral("☆"));
        checkShown(QStringLiteral("star"), panel->watchButton());
        checkText(QStringLiteral("star"), panel->watchButton()->font(),
                  panel->watchButton()->text());
    }

    void watchlistRows()
    {
        shell::WatchlistPanel* panel = m_program->window()->watchlistPanel();
        QTRY_COMPARE(panel->list()->count(), 2);
        for (int i = 0; i < panel->list()->count(); ++i) {
            const QRect row = panel->list()->visualItemRect(panel->list()->item(i));
            QVERIFY2(row.width() > 100 && row.height() > 10, qUtf8Printable(QString::number(i)));
        }
        auto* more = panel->findChild<QPushButton*>(QStringLiteral("watchlistMenuButton"));
        QCOMPARE(more->text(), QStringLiteral("⋯"));
        checkShown(QStringLiteral("⋯"), more);
        checkText(QStringLiteral("watchlist menu button"), more->font(), more->text());
        checkShown(QStringLiteral("rows"), panel->list());
    }

    // The day chart's toggle, open and folded: its triangles have a face
    // of the list.
    void dayChartToggle()
    {
        QToolButton* toggle = m_program->window()->dayChart()->toggle();
        toggle->ensurePolished();
        for (const QString& text : {QStringLiteral("グラフ ▾"), QStringLiteral("グラフ ▸")})
            checkText(QStringLiteral("day chart toggle"), toggle->font(), text);
    }

    void edgeTab_data()
    {
        QTest::addColumn<int>("unread");
        QTest::newRow("OV") << 0;
        QTest::newRow("OV 🔴3") << 3;
    }
    void edgeTab()
    {
        QFETCH(int, unread);
        shell::EdgeTab* tab = m_program->window()->edgeTab();
        tab->setUnreadCount(unread);
        m_program->window()->header()->stashButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(tab));
        checkShown(QStringLiteral("edge tab"), tab->button());
        checkText(QStringLiteral("edge tab"), tab->button()->font(), tab->button()->text());
        tab->button()->click();
        QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
        QVERIFY(!tab->isVisible());
    }

    void centres()
    {
        market::IrItem high{QStringLiteral("ir-1"),
                            QStringLiteral("業績予想の修正"),
                            QStringLiteral("通期の見通しを上方修正"),
                            QStringLiteral("https://example.com/ir/1"),
                            QStringLiteral("high"),
                            QStringLiteral("2026-12-16 10:30"),
                            QStringLiteral("7203"),
                            {}};
        market::IrItem normal = high;
        normal.id = QStringLiteral("ir-2");
        normal.priority = QStringLiteral("normal");
        const QList<alerts::CardContent> irCards{
            alerts::irCard(high, QStringLiteral("トヨタ自動車"), true),
            alerts::irCard(normal, QStringLiteral("トヨタ自動車"), false)};
        QList<alerts::CardContent> newsCards;
        for (const char* priority : {"high", "normal", "low"})
            newsCards << alerts::newsCard(market::NewsItem{
                QStringLiteral("n-") + QLatin1String(priority), QStringLiteral("本日の一押し"),
                QStringLiteral("注目の銘柄"), QStringLiteral("https://example.com/news"),
                QLatin1String(priority), QStringLiteral("daily_pick"),
                QStringLiteral("本日の一押し"), QStringLiteral("2026-12-16 09:00")});
        for (const auto& [frame, cards] :
             {std::pair{shell::kIrCentre, irCards}, std::pair{shell::kNewsCentre, newsCards}}) {
            shell::CentreDialog dialog(frame, m_program->window());
            dialog.showCards(cards);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTRY_VERIFY(dialog.isListComplete());
            checkShown(frame.heading, &dialog);
            checkTextsUnder(frame.heading, &dialog);
            QCOMPARE(dialog.findChildren<QLabel*>(QStringLiteral("cardMeta")).size(), cards.size());
        }
    }

    void trayMenu()
    {
        shell::TrayController* tray = m_program->tray();
        QVERIFY(tray->hasTray());
        checkMenu(QStringLiteral("tray"), tray->menu(), QPoint(40, 40));
        for (QMenu* sub : {tray->refreshMenu(), tray->irScopeMenu(), tray->themeMenu()})
            checkMenu(QStringLiteral("tray/") + sub->title(), sub, QPoint(60, 60));
    }

    // The dark look draws on Fusion, whose menus follow the palette, and
    // the light one on the platform's style again.
    void darkLook()
    {
        const QString platformStyle = QApplication::style()->name();
        QCOMPARE(platformStyle, QStringLiteral("windowsvista"));
        m_program->theme()->choose(shell::ThemeChoice::Dark);
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 shell::applicationPalette(shell::Theme::Dark).color(QPalette::Window));
        checkShown(QStringLiteral("dark window"), m_program->window());
        checkMenu(QStringLiteral("dark tray"), m_program->tray()->menu(), QPoint(40, 40));
        m_program->theme()->choose(shell::ThemeChoice::Light);
        QCOMPARE(QApplication::style()->name(), platformStyle);
        checkMenu(QStringLiteral("light tray"), m_program->tray()->menu(), QPoint(40, 40));
    }

    // Following Windows: the Personalize key's AppsUseLightTheme is read
    // again when Windows broadcasts a settings change, as it does to every
    // top-level window when the user switches, hidden ones too. Each switch
    // of style gives the menus and tool tips the system's fonts again; the
    // look's families go back on.
    void followsTheSystemsChoice()
    {
        m_program->theme()->choose(shell::ThemeChoice::System);
        m_program->window()->header()->hideButton()->click();
        QTRY_VERIFY(!m_program->window()->isVisible());
        for (const bool dark : {true, false, true, false}) {
            QSettings personalize(QString::fromWCharArray(L"HKEY_CURRENT_USER\\") +
                                      QString::fromWCharArray(platform::win::kPersonalizeKeyPath),
                                  QSettings::NativeFormat);
            personalize.setValue(QString::fromWCharArray(platform::win::kAppsUseLightThemeName),
                                 dark ? 0 : 1);
            personalize.sync();
            DWORD_PTR answer = 0;
            QVERIFY(SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                        reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                                        SMTO_ABORTIFHUNG, 5000, &answer));
            QTRY_COMPARE(shell::currentTheme(), dark ? shell::Theme::Dark : shell::Theme::Light);
            QCOMPARE(QApplication::style()->name(),
                     dark ? QStringLiteral("fusion") : QStringLiteral("windowsvista"));
            for (const char* kind : {"QMenu", "QTipLabel"})
                QVERIFY2(
                    QApplication::font(kind).families().contains(QStringLiteral("Yu Gothic UI")),
                    kind);
        }
        emit m_program->tray()->openRequested();
        QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    }

    // A balloon is drawn by Windows, not by Qt: its title and text go to
    // the system through the icon; here they are handed over and measured
    // in the tray menu's font.
    void balloons()
    {
        QSignalSpy shown(m_program->notifier(), &shell::Notifier::balloonShown);
        market::IrItem item{QStringLiteral("ir-9"),
                            QStringLiteral("自己株式の取得"),
                            QStringLiteral("取得する株式の総数 1,000万株"),
                            QStringLiteral("https://example.com/ir/9"),
                            QStringLiteral("high"),
                            QStringLiteral("2026-12-16 10:30"),
                            QStringLiteral("7203"),
                            {}};
        m_program->notifier()->announceIr(item, QStringLiteral("トヨタ自動車"), true);
        market::NewsItem news{QStringLiteral("n-9"),
                              QStringLiteral("新機能"),
                              QStringLiteral("CSVの読み込み"),
                              QString(),
                              QStringLiteral("normal"),
                              QStringLiteral("update"),
                              QStringLiteral("新機能・アップデート"),
                              QString()};
        m_program->notifier()->announceNews(news);
        QCOMPARE(shown.size(), 2);
        for (const QList<QVariant>& args : shown) {
            const auto balloon = args.at(0).value<shell::Balloon>();
            checkText(QStringLiteral("balloon title"), m_program->tray()->menu()->font(),
                      balloon.title);
            checkText(QStringLiteral("balloon text"), m_program->tray()->menu()->font(),
                      balloon.text.section(u'\n', 0, 0));
        }
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<app::Application> m_program;
};

// The platform the program itself chooses (DirectWrite on Windows, unless
// QT_QPA_PLATFORM says otherwise), before the application is made.
int main(int argc, char* argv[])
{
    platform::choosePlatform();
    QApplication application(argc, argv);
    TestWineLook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wine_look.moc"
