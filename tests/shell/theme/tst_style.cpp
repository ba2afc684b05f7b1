/*
 * Checks the functions that turn a look (light or dark), a stored choice and a system into
 * colours, style sheets, fonts and a Qt style. One part compares returned values and sheet text
 * directly; the other puts a sheet on real widgets, has Qt polish them, and reads fonts and
 * palettes back. Expected colours mostly come from themeColour, so a changed shade passes as long
 * as its users follow the table. Functions ending in _data fill the rows that the function of the
 * same name then runs through. The tests share one application, so the one that switches its look
 * puts the light look back at its end.
 */
#include "shell/theme/style.h"
#include "shell/window/edge_tab.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace tickora::shell;

namespace {

// Gives the selector of each rule in sheet order, duplicates included, without its declarations.
// For "QLabel#a { x }" followed by "QFrame { y }" the result is "QLabel#a", "QFrame". Two sheets
// can so be compared by their rules while their colours differ.
QStringList selectorsOf(const QString& sheet)
{
    QStringList selectors;
    // The captured part may not contain a brace, so each match starts right after the closing
    // brace of the rule before it. Any text between two rules, a sheet comment for instance, would
    // therefore become part of the next selector.
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]+)\{[^{}]*\})"));
    for (const auto& match : rule.globalMatch(sheet))
        selectors << match.captured(1).simplified();
    // Each entry has had its line breaks and runs of spaces reduced to single spaces, so a
    // selector list spread over several lines equals one written on a single line.
    return selectors;
}

// Makes a child widget and puts it in its parent's layout. The parent must already have a layout,
// as the pointer is used unchecked. The parent owns the widget, so callers don't delete the
// result. An empty name leaves the widget to rules that go by class alone.
template <typename W> W* add(QWidget* parent, const QString& name)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    parent->layout()->addWidget(widget);
    return widget;
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them in the order they are
// declared. A QFETCH must repeat the name and type of its column exactly. A failed check leaves
// the function at once, so the checks after it don't run for that row.
class TestStyle : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again for each data row. A pattern given to
    // failOnWarning lasts only for the test function that is running, so setting it here covers
    // them all, including tests that never look for warnings themselves.
    void init()
    {
        // Qt reports a sheet it cannot read as a warning and then drops it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)style ?sheet")));
    }

    // The stored choice of look is read leniently and written back the same.
    void themeChoiceStored_data()
    {
        // The "written" column is the text for the choice that was read, not the stored text.
        // "Dark" is read as System and so comes back as "system".
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeChoice>("choice");
        QTest::addColumn<QString>("written");
        QTest::newRow("system") << "system" << ThemeChoice::System << "system";
        QTest::newRow("light") << "light" << ThemeChoice::Light << "light";
        QTest::newRow("dark") << "dark" << ThemeChoice::Dark << "dark";
        // From here on the rows hold text that is none of the three exact words. An empty string,
        // a capital letter or a leading space is enough to fall back to System; nothing is trimmed
        // or folded to lower case.
        QTest::newRow("nothing") << QString() << ThemeChoice::System << "system";
        QTest::newRow("capitals") << "Dark" << ThemeChoice::System << "system";
        QTest::newRow("spaces") << " dark" << ThemeChoice::System << "system";
        QTest::newRow("other") << "sepia" << ThemeChoice::System << "system";
    }
    void themeChoiceStored()
    {
        QFETCH(QString, stored);
        QFETCH(ThemeChoice, choice);
        QCOMPARE(themeChoiceFromStored(stored), choice);
        // QTEST compares with the current row's column of that name, so this one needs no QFETCH.
        QTEST(themeChoiceText(choice), "written");
    }

    void themeFollowsTheDesktopOnlyWhenAsked_data()
    {
        QTest::addColumn<ThemeChoice>("choice");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<Theme>("theme");
        QTest::newRow("system, light desktop") << ThemeChoice::System << false << Theme::Light;
        QTest::newRow("system, dark desktop") << ThemeChoice::System << true << Theme::Dark;
        // The two fixed choices are paired with a desktop of the opposite look. If the desktop won
        // by mistake, these rows would fail, whereas a matching desktop would hide it.
        QTest::newRow("light, dark desktop") << ThemeChoice::Light << true << Theme::Light;
        QTest::newRow("dark, light desktop") << ThemeChoice::Dark << false << Theme::Dark;
    }
    void themeFollowsTheDesktopOnlyWhenAsked()
    {
        QFETCH(ThemeChoice, choice);
        QFETCH(bool, desktopDark);
        QTEST(themeFor(choice, desktopDark), "theme");
    }

    // Every colour a sheet names exists in both looks, and the looks differ
    // only in their colours.
    void bothLooksNameTheSameColours_data()
    {
        // Each row holds the same sheet built for both looks. A new sheet function needs its own
        // row here to be covered.
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("main") << mainWindowStyleSheet(Theme::Light)
                              << mainWindowStyleSheet(Theme::Dark);
        QTest::newRow("dialog") << dialogStyleSheet(Theme::Light) << dialogStyleSheet(Theme::Dark);
        QTest::newRow("edge tab") << edgeTabStyleSheet(Theme::Light)
                                  << edgeTabStyleSheet(Theme::Dark);
        QTest::newRow("suggestions")
            << suggestionPopupStyleSheet(Theme::Light) << suggestionPopupStyleSheet(Theme::Dark);
    }
    void bothLooksNameTheSameColours()
    {
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // An @ followed by a letter in a finished sheet counts as a colour name that was not
        // replaced by a value. On failure the whole sheet is printed, so the leftover name can be
        // found.
        static const QRegularExpression token(QStringLiteral("@[A-Za-z]"));
        QVERIFY2(!light.contains(token), qPrintable(light));
        QVERIFY2(!dark.contains(token), qPrintable(dark));
        // Compares the order of the rules as well as their selectors. Declarations are not
        // compared, so a size that differs between the looks would pass here.
        QCOMPARE(selectorsOf(dark), selectorsOf(light));
    }

    // The colours the quote's direction and a card's priority come in, as
    // the look's table names them.
    void coloursOfDirectionAndPriority_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("expected");
        using tickora::alerts::Priority;
        using tickora::market::Direction;
        // The functions under test take no look here, and their results are held to the light
        // table.
        const auto colour = [](const char* name) { return themeColour(Theme::Light, name); };
        // changeStyle returns a whole declaration, "color:" then the value then a semicolon, with
        // no space. cardMetaColour further down returns the bare value. The comparison is by text,
        // so even an added space in the declaration fails.
        QTest::newRow("rise") << changeStyle(Direction::Rise) << "color:" + colour("rise") + ';';
        QTest::newRow("fall") << changeStyle(Direction::Fall) << "color:" + colour("fall") + ';';
        QTest::newRow("flat") << changeStyle(Direction::Flat) << "color:" + colour("flat") + ';';
        QTest::newRow("high") << cardMetaColour(Priority::High) << colour("metaHigh");
        QTest::newRow("normal") << cardMetaColour(Priority::Normal) << colour("metaNormal");
        QTest::newRow("low") << cardMetaColour(Priority::Low) << colour("metaLow");
    }
    void coloursOfDirectionAndPriority()
    {
        QFETCH(QString, style);
        QTEST(style, "expected");
    }

    // The colours the widgets paint are the look's table's, in both looks.
    void paletteIsTheLooksTable_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("light") << Theme::Light;
        QTest::newRow("dark") << Theme::Dark;
    }
    void paletteIsTheLooksTable()
    {
        QFETCH(Theme, theme);
        const Palette& p = palette(theme);
        const auto colour = [theme](const char* name) { return QColor(themeColour(theme, name)); };
        QCOMPARE(p.rise, colour("rise"));
        QCOMPARE(p.fall, colour("fall"));
        QCOMPARE(p.flat, colour("flat"));
        QCOMPARE(p.muted, colour("muted"));
        // Two palette fields go by another name in the table: ink is "rowInk", not the "ink" of
        // body text, and alert is "star".
        QCOMPARE(p.ink, colour("rowInk"));
        QCOMPARE(p.stale, colour("stale"));
        QCOMPARE(p.alert, colour("star"));
        // Whatever the values, a rise stays red, a fall blue and no change
        // a grey, as Japanese quotes have them.
        QVERIFY2(p.rise.hslHue() < 15 || p.rise.hslHue() > 345, qPrintable(p.rise.name()));
        // The blue range is a single stretch of the hue circle, both ends excluded. Red lies
        // across the point where the circle starts again at 0, which is why the rise is tested
        // with two ends: hues 350 and 10 both pass.
        QVERIFY2(p.fall.hslHue() > 195 && p.fall.hslHue() < 235, qPrintable(p.fall.name()));
        // This also backs up the hue test above. Qt gives a grey the hue -1, which is below 15 and
        // would pass as red; the saturation limit rejects it.
        QVERIFY(p.rise.hslSaturationF() > 0.6 && p.fall.hslSaturationF() > 0.6);
        QVERIFY2(p.flat.hslSaturationF() < 0.3, qPrintable(p.flat.name()));
    }

    // The dark look's palette for what the sheets do not reach (system
    // dialogs, the tray's menu) is made of the same table.
    void applicationPaletteIsTheLooksTable()
    {
        // Reading a colour by role alone uses the palette's current group, which is the active one
        // unless changed. The disabled text is therefore asked for with its group at the end.
        const QPalette p = applicationPalette(Theme::Dark);
        const auto colour = [](const char* name) { return QColor(themeColour(Theme::Dark, name)); };
        QCOMPARE(p.color(QPalette::Window), colour("backdrop"));
        QCOMPARE(p.color(QPalette::Base), colour("surface"));
        QCOMPARE(p.color(QPalette::Text), colour("ink"));
        QCOMPARE(p.color(QPalette::Dark), colour("shade"));
        QCOMPARE(p.color(QPalette::Highlight), colour("highlight"));
        QCOMPARE(p.color(QPalette::HighlightedText), colour("onAccent"));
        QCOMPARE(p.color(QPalette::Disabled, QPalette::Text), colour("stale"));
    }

    // The centres' one sheet colours a card's meta line by its priority
    // property, and a note red only when it reports a failure.
    void centreSheetColoursByProperty_data()
    {
        // The property's value must suit the sheet's selector: the priorities are strings, while
        // the failure flag is a bool, which Qt compares in its text form, "true" or "false".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("colour"); // of the look's table
        QTest::newRow("high") << "cardMeta" << QByteArray("priority") << QVariant("high")
                              << "metaHigh";
        QTest::newRow("normal") << "cardMeta" << QByteArray("priority") << QVariant("normal")
                                << "metaNormal";
        QTest::newRow("low") << "cardMeta" << QByteArray("priority") << QVariant("low")
                             << "metaLow";
        // A note without a failure is tested too, so a rule that coloured every note red would be
        // caught.
        QTest::newRow("note") << "centreNote" << QByteArray("failure") << QVariant(false)
                              << "muted";
        QTest::newRow("failure") << "centreNote" << QByteArray("failure") << QVariant(true)
                                 << "error";
    }
    void centreSheetColoursByProperty()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QString, colour);
        QWidget dialog;
        dialog.setStyleSheet(centreStyleSheet());
        auto* label = new QLabel(&dialog);
        // Name and property are set before the label is polished. Qt works out property selectors
        // when it polishes a widget, and a later change to the property would not restyle it by
        // itself.
        label->setObjectName(name);
        label->setProperty(property.constData(), value);
        // The dialog is never shown, so the sheet has to be applied by asking for it. Without this
        // the palette could still hold the colours from before the sheet.
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 QColor(themeColour(Theme::Light, colour)));
    }

    // Order is part of a sheet's meaning: of two matching rules with equal weight, the later one
    // wins. A header button that is both hovered and focused takes what both rules set from the
    // focus rule, because that one comes later. A rule added, moved or removed in the sheet needs
    // the same change in this list.
    void mainSheetRulesInOrder()
    {
        // One entry stands for one rule, even when the rule has several selectors. Literals
        // without a comma between them are joined by the compiler, so the long lists below are
        // single strings, with ", " between their selectors.
        const QStringList expected{
            "QWidget",
            "QFrame#shell",
            "QFrame#header",
            "QLabel#logo",
            "QLabel#title",
            "QPushButton#headerButton",
            "QPushButton#headerButton:hover",
            "QFrame#body",
            "QLabel#fieldLabel",
            "QLineEdit",
            "QLineEdit:focus",
            "QPushButton#searchButton",
            "QPushButton#searchButton:disabled",
            "QLabel#status",
            "QFrame#result",
            "QLabel#companyName",
            "QLabel#muted",
            "QFrame#priceBox",
            "QLabel#price",
            "QLabel#change",
            "QLabel#updated",
            "QFrame#voteBox",
            "QLabel#voteTitle",
            "QLabel#voteResult",
            "QLabel#voteCount",
            "QLabel#voteStatus",
            "QPushButton#voteBuyButton",
            "QPushButton#voteSellButton",
            "QPushButton#voteBuyButton:disabled, QPushButton#voteSellButton:disabled",
            "QPushButton#newsButton",
            "QPushButton#newsButton:hover",
            "QPushButton#cardButton",
            "QPushButton#cardButton:disabled",
            "QLabel#refreshFailure",
            "QLabel#marketState",
            "QPushButton#watchButton",
            "QPushButton#watchButton:disabled",
            "QFrame#watchlist",
            "QLabel#watchlistTitle",
            "QListWidget#watchlistRows",
            "QListWidget#watchlistRows QScrollBar:vertical",
            "QListWidget#watchlistRows QScrollBar::handle:vertical",
            "QListWidget#watchlistRows QScrollBar::add-line:vertical, "
            "QListWidget#watchlistRows QScrollBar::sub-line:vertical",
            "QListWidget#watchlistRows QScrollBar::add-page:vertical, "
            "QListWidget#watchlistRows QScrollBar::sub-page:vertical",
            "QListWidget#watchlistRows::item:selected",
            "QListWidget#watchlistRows::item:hover",
            "QMenu",
            "QMenu::item",
            "QMenu::item:selected",
            "QMenu::separator",
            "QLabel#portfolioSummary",
            "QPushButton#watchlistMenuButton",
            "QPushButton#watchlistMenuButton:hover",
            "QPushButton#undoButton",
            "QPushButton#headerButton:focus, QPushButton#searchButton:focus, "
            "QPushButton#voteBuyButton:focus, QPushButton#voteSellButton:focus, "
            "QPushButton#newsButton:focus",
            "QPushButton#cardButton:focus, QPushButton#watchButton:focus, "
            "QPushButton#undoButton:focus, QPushButton#watchlistMenuButton:focus",
            "QListWidget#watchlistRows:focus",
            "QScrollArea#bodyScroll, QWidget#bodyViewport",
            "QScrollBar#bodyScrollBar:vertical",
            "QScrollBar#bodyScrollBar::handle:vertical",
            "QScrollBar#bodyScrollBar::add-line:vertical, "
            "QScrollBar#bodyScrollBar::sub-line:vertical",
            "QScrollBar#bodyScrollBar::add-page:vertical, "
            "QScrollBar#bodyScrollBar::sub-page:vertical",
            "QToolButton#dayChartToggle",
            "QToolButton#dayChartToggle:hover",
            "QToolButton#dayChartToggle:disabled",
        };
        QCOMPARE(selectorsOf(mainWindowStyleSheet()), expected);
        QCOMPARE(selectorsOf(edgeTabStyleSheet()),
                 QStringList({"QPushButton#edgeTab", "QPushButton#edgeTab:hover"}));
    }

    // Segoe UI has no Japanese glyphs: on Windows its Japanese UI faces
    // follow, elsewhere Noto Sans JP; both lists end with the CJK face
    // Debian provides (and Wine finds there), then the system's sans-serif.
    void fontFamiliesPerSystem_data()
    {
        // Both systems' rows run on every platform, because the system is passed as an argument.
        // "value" is the families as a sheet writes them: each name in single quotes, commas
        // without spaces, and the generic sans-serif last without quotes.
        QTest::addColumn<LookSystem>("system");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("value");
        QTest::newRow("windows")
            << LookSystem::Windows
            << QStringList{"Segoe UI", "Yu Gothic UI", "Meiryo UI", "Noto Sans CJK JP"}
            << "'Segoe UI','Yu Gothic UI','Meiryo UI','Noto Sans CJK JP',sans-serif";
        QTest::newRow("other") << LookSystem::Other
                               << QStringList{"Segoe UI", "Noto Sans JP", "Noto Sans CJK JP"}
                               << "'Segoe UI','Noto Sans JP','Noto Sans CJK JP',sans-serif";
    }
    void fontFamiliesPerSystem()
    {
        QFETCH(LookSystem, system);
        QFETCH(QStringList, families);
        QFETCH(QString, value);
        QCOMPARE(lookFontFamilies(system), families);
        QCOMPARE(fontFamilyValue(families), value);
#ifdef Q_OS_WIN
        // What follows depends on the system the test was built for, so just one of the two rows
        // goes on to it.
        const bool thisSystem = system == LookSystem::Windows;
#else
        const bool thisSystem = system == LookSystem::Other;
#endif
        if (!thisSystem)
            return;
        // Called without an argument, the function must choose the list of the running system.
        QCOMPARE(lookFontFamilies(), families);
        // The two sheets that name a family name this system's list.
        for (const QString& sheet : {mainWindowStyleSheet(), dialogStyleSheet()})
            QVERIFY(sheet.contains(QStringLiteral("font-family: ") + value + u';'));
    }

    // The fonts Qt takes from the system keep their family and size; on
    // Windows the look's families follow, each once.
    void applicationFontPerSystem_data()
    {
        // The system's own family comes first and the look's families follow in their usual order,
        // leaving out one that is already there. Yu Gothic UI is in the look's list, so it moves
        // to the front and the result still has four names; MS Shell Dlg is not, so there are
        // five.
        QTest::addColumn<LookSystem>("system");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("families");
        QTest::newRow("Windows, Segoe UI")
            << LookSystem::Windows << "Segoe UI"
            << QStringList{"Segoe UI", "Yu Gothic UI", "Meiryo UI", "Noto Sans CJK JP"};
        QTest::newRow("Japanese Windows, Yu Gothic UI")
            << LookSystem::Windows << "Yu Gothic UI"
            << QStringList{"Yu Gothic UI", "Segoe UI", "Meiryo UI", "Noto Sans CJK JP"};
        QTest::newRow("Wine, MS Shell Dlg")
            << LookSystem::Windows << "MS Shell Dlg"
            << QStringList{"MS Shell Dlg", "Segoe UI", "Yu Gothic UI", "Meiryo UI",
                           "Noto Sans CJK JP"};
        QTest::newRow("other") << LookSystem::Other << "DejaVu Sans" << QStringList{"DejaVu Sans"};
    }
    void applicationFontPerSystem()
    {
        QFETCH(LookSystem, system);
        QFETCH(QString, family);
        QFETCH(QStringList, families);
        // Size 9 and italics are set on purpose, so that a font built anew from the family names,
        // without copying the rest, would fail below.
        const QFont systemFont(family, 9, QFont::Normal, true);
        const QFont font = lookApplicationFont(systemFont, system);
        QCOMPARE(font.families(), families);
        QCOMPARE(font.pointSize(), 9);
        QVERIFY(font.italic());
        // Applying the function to its own result must change nothing. Otherwise setting the font
        // more than once would make the list of families grow.
        QCOMPARE(lookApplicationFont(font, system).families(), families);
    }

    // Only the dark look on Windows changes Qt's style, to Fusion.
    void styleOfTheLook_data()
    {
        // The last argument of the function is the name of the platform's style. Three of the four
        // rows expect exactly that name back, the two for other systems included, so the function
        // must pass it through and not look one up.
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<LookSystem>("system");
        QTest::addColumn<QString>("style");
        QTest::newRow("Windows, light") << Theme::Light << LookSystem::Windows << "windowsvista";
        QTest::newRow("Windows, dark") << Theme::Dark << LookSystem::Windows << "fusion";
        QTest::newRow("other, light") << Theme::Light << LookSystem::Other << "windowsvista";
        QTest::newRow("other, dark") << Theme::Dark << LookSystem::Other << "windowsvista";
    }
    void styleOfTheLook()
    {
        QFETCH(Theme, theme);
        QFETCH(LookSystem, system);
        QFETCH(QString, style);
        QCOMPARE(lookStyleName(theme, system, QStringLiteral("windowsvista")), style);
    }

    // Elsewhere than on Windows a switch of look keeps the platform's style.
    void switchKeepsThePlatformStyle()
    {
        // The name is read before the first switch, as the style of the application is what
        // applyTheme may replace.
        const QString before = QApplication::style()->name();
        applyTheme(Theme::Dark);
#ifdef Q_OS_WIN
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
#else
        QCOMPARE(QApplication::style()->name(), before);
#endif
        // Going back to light must restore the starting style, even where dark had replaced it by
        // Fusion. It also leaves the application in the light look that the widget tests below
        // compare with.
        applyTheme(Theme::Light);
        QCOMPARE(QApplication::style()->name(), before);
    }

    // The sheet parses and its rules reach the widgets by class and name.
    void mainSheetAppliesToNamedWidgets()
    {
        // Owns the whole tree: the widgets added below are children of the window or of the shell
        // and go with it, also when a check fails and leaves the function early.
        auto window = std::make_unique<QWidget>();
        window->setAttribute(Qt::WA_TranslucentBackground);
        new QVBoxLayout(window.get());
        auto* shell = add<QFrame>(window.get(), QStringLiteral("shell"));
        new QVBoxLayout(shell);
        // Has no name, so it shows what the general rule gives a label that no named rule touches.
        auto* plain = add<QLabel>(shell, QString());
        auto* price = add<QLabel>(shell, QStringLiteral("price"));
        auto* status = add<QLabel>(shell, QStringLiteral("status"));
        auto* companyName = add<QLabel>(shell, QStringLiteral("companyName"));
        auto* search = add<QPushButton>(shell, QStringLiteral("searchButton"));
        auto* card = add<QPushButton>(shell, QStringLiteral("cardButton"));
        add<QLineEdit>(shell, QString());
        // Disabled so that the button's :disabled rule applies; its colour is read from the
        // palette's disabled group at the end.
        card->setEnabled(false);
        // Set on the window alone; Qt carries a sheet down to all the widgets below it.
        window->setStyleSheet(mainWindowStyleSheet());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Grabbing makes the widgets paint themselves once, so sheet warnings that come up only
        // while painting also fail the test.
        QVERIFY(!window->grab().isNull());

        QCOMPARE(plain->font().pixelSize(), 14);
        const auto colour = [](const char* name) {
            return QColor(themeColour(Theme::Light, name));
        };
        // These read the palette and font that Qt resolved from the sheet, not pixels, so they
        // don't depend on how the platform draws text.
        QCOMPARE(plain->palette().color(QPalette::WindowText), colour("ink"));
        QCOMPARE(price->font().pixelSize(), 24);
        QCOMPARE(price->font().weight(), QFont::Bold);
        QCOMPARE(status->font().pixelSize(), 11);
        QCOMPARE(status->palette().color(QPalette::WindowText), colour("muted"));
        QCOMPARE(companyName->font().weight(), QFont::Bold);
        QCOMPARE(search->palette().color(QPalette::ButtonText), colour("onAccent"));
        QCOMPARE(card->palette().color(QPalette::Disabled, QPalette::ButtonText),
                 colour("cardOffText"));
    }

    // The dialog sheet's rule for every widget gives the body size and ink;
    // the named labels keep their own size, weight and colour over it.
    void dialogSheetKeepsNamedLabels_data()
    {
        // The plain row is the baseline, 14 pixels, not bold, in "ink". The heading and the field
        // label keep that size but change weight and colour; the caption and the error change size
        // and colour.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("colour");
        QTest::newRow("plain") << QString() << 14 << false << "ink";
        QTest::newRow("heading") << "dialogHeading" << 14 << true << "strong";
        QTest::newRow("caption") << "dialogCaption" << 11 << false << "muted";
        QTest::newRow("field") << "fieldLabel" << 14 << true << "label";
        QTest::newRow("error") << "dialogError" << 11 << false << "error";
    }

    void dialogSheetKeepsNamedLabels()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, bold);
        QFETCH(QString, colour);
        auto dialog = std::make_unique<QDialog>();
        dialog->setObjectName(QStringLiteral("formDialog"));
        new QVBoxLayout(dialog.get());
        auto* label = add<QLabel>(dialog.get(), name);
        label->setText(QStringLiteral("現在値"));
        dialog->setStyleSheet(dialogStyleSheet(Theme::Light));
        dialog->ensurePolished();
        // The dialog stays hidden, so both it and the label are polished by hand before the font
        // and palette are read.
        label->ensurePolished();
        QCOMPARE(label->font().pixelSize(), size);
        // Comparing two bools checks both ways: a label meant to be bold must be, and one that is
        // not must not have picked it up from another rule.
        QCOMPARE(label->font().weight() == QFont::Bold, bold);
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 QColor(themeColour(Theme::Light, colour)));
    }

    // Unlike the tests above, this one sets no sheet. It shows a finished EdgeTab and checks the
    // size, weight and colour that have reached its button.
    void edgeTabSheetAppliesToItsButton()
    {
        EdgeTab tab;
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QVERIFY(!tab.grab().isNull());
        QCOMPARE(tab.button()->font().pixelSize(), 14);
        QCOMPARE(tab.button()->font().weight(), QFont::Bold);
        QCOMPARE(tab.button()->palette().color(QPalette::ButtonText),
                 QColor(themeColour(Theme::Light, "onAccent")));
    }
};

// Creates a QApplication before the tests run, which the widgets and the switch of style need; a
// main without an application would not do here.
QTEST_MAIN(TestStyle)
#include "tst_style.moc"
