#include "shell/theme/style.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

namespace tickora::shell {

namespace {

Theme g_theme = Theme::Light;

// The colours of each look by name: one table per look for the sheets
// (they say "@name" where a colour depends on the look), the colours the
// widgets paint themselves (palette()) and the application palette. Dark
// keeps the meanings: red up, blue down, amber for the star and an alert;
// text colours are chosen to read on their backgrounds (tst_contrast checks
// every pair against WCAG's ratios).
const QHash<QString, QString>& tokens(Theme theme)
{
    // The accents, the same in both looks: the header, the buttons, the star.
    static const QHash<QString, QString> accents{
        {"header", "#0b3d91"},         {"primary", "#0b63ce"}, {"buy", "#d92d20"},
        {"sell", "#1570ef"},           {"onAccent", "white"},  {"cardButton", "#f2b705"},
        {"cardButtonText", "#14213d"}, {"star", "#f5b301"},    {"ring", "#fdb022"},
    };
    const auto withAccents = [](QHash<QString, QString> own) {
        own.insert(accents);
        return own;
    };
    static const QHash<QString, QString> light = withAccents({
        {"surface", "white"},
        {"ink", "#14213d"},
        {"strong", "#111827"},
        {"label", "#24324a"},
        {"muted", "#667085"},
        {"subtle", "#344054"},
        {"subtle2", "#475467"},
        {"stale", "#878fa0"},
        {"starOff", "#d0d5dd"},
        {"cardOff", "#ead77c"},
        {"cardOffText", "#7c755b"},
        {"voteOff", "#cbd5e1"},
        {"voteOffText", "#f8fafc"},
        {"link", "#0b63ce"},
        {"error", "#b42318"},
        {"panel", "#f6f8fb"},
        {"panel2", "#f8fafc"},
        {"primaryOff", "#9eb9dc"},
        {"selected", "#e8f0fc"},
        {"hover", "#f0f4fa"},
        {"hover2", "#eef2f6"},
        {"inputBorder", "#ccd4e0"},
        {"divider", "#edf0f4"},
        {"frame", "rgba(20,33,61,45)"},
        {"focus", "#0b63ce"},
        {"ringDark", "#14213d"},
        {"cardBorder", "#e4e7ec"},
        {"metaNormal", "#b54708"},
        {"metaHigh", "#b42318"},
        {"metaLow", "#175cd3"},
        {"backdrop", "#f6f8fb"},
        // Painted by the widgets: a price move, and the figures of a row.
        {"rise", "#d92d20"},
        {"fall", "#1468e0"},
        {"flat", "#344054"},
        {"rowInk", "#111827"},
    });
    static const QHash<QString, QString> dark = withAccents({
        {"surface", "#161d29"},
        {"ink", "#e4e8ee"},
        {"strong", "#f3f5f8"},
        {"label", "#cbd3de"},
        {"muted", "#9aa4b2"},
        {"subtle", "#cdd3dc"},
        {"subtle2", "#b4bdca"},
        {"stale", "#7d8796"},
        {"starOff", "#4b5563"},
        {"cardOff", "#4a4322"},
        {"cardOffText", "#b7ab7a"},
        {"voteOff", "#3a4556"},
        {"voteOffText", "#9aa4b2"},
        {"link", "#7fb2ff"},
        {"error", "#ff8a80"},
        {"panel", "#1f2836"},
        {"panel2", "#1c2431"},
        {"primaryOff", "#2c4466"},
        {"selected", "#27395a"},
        {"hover", "#222e40"},
        {"hover2", "#2a3444"},
        {"inputBorder", "#3b4658"},
        {"divider", "#2a3342"},
        {"frame", "rgba(255,255,255,40)"},
        {"focus", "#5b9cff"},
        {"ringDark", "#f3f5f8"},
        {"cardBorder", "#2e3848"},
        {"metaNormal", "#f3a54c"},
        {"metaHigh", "#ff8a80"},
        {"metaLow", "#7fb2ff"},
        {"backdrop", "#10161f"},
        // Painted by the widgets: a price move, and the figures of a row.
        {"rise", "#ff6b5e"},
        {"fall", "#5ea8ff"},
        {"flat", "#c5cbd3"},
        {"rowInk", "#e4e8ee"},
        // The application palette's own (the light look keeps the system's):
        // the darkest shade, the selection and the shadow.
        {"shade", "#0b1017"},
        {"highlight", "#2f6fd6"},
        {"shadow", "black"},
    });
    return theme == Theme::Dark ? dark : light;
}

QColor colour(Theme theme, const char* name)
{
    return QColor(tokens(theme).value(QLatin1String(name)));
}

// The sheet with each "@name" replaced by its colour in `theme` ("@fonts"
// by the families).
QString themed(QString sheet, Theme theme)
{
    static const QRegularExpression token(QStringLiteral("@([A-Za-z0-9]+)"));
    static const QString families = fontFamilyValue(lookFontFamilies());
    const QHash<QString, QString>& colours = tokens(theme);
    QString out;
    out.reserve(sheet.size());
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : token.globalMatch(sheet)) {
        out += QStringView(sheet).mid(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        out += name == QLatin1String("fonts") ? families : colours.value(name, match.captured(0));
        at = match.capturedEnd();
    }
    out += QStringView(sheet).mid(at);
    return out;
}

// A sheet as compiled in (src/shell/theme/sheets/<file>.qss), in `theme`:
// each read once and filled in once per look.
QString sheet(const char* file, Theme theme)
{
    static QHash<QByteArray, QString> filled;
    const QByteArray key = QByteArray(file) + (theme == Theme::Dark ? "/dark" : "/light");
    const auto found = filled.constFind(key);
    if (found != filled.constEnd())
        return *found;
    QFile qss(QStringLiteral(":/theme/") + QLatin1String(file) + QStringLiteral(".qss"));
    // Compiled in: it cannot be missing, short of a broken build.
    if (!qss.open(QIODevice::ReadOnly))
        qFatal("style sheet %s is not compiled in", file);
    return *filled.insert(key, themed(QString::fromUtf8(qss.readAll()), theme));
}

} // namespace

Theme currentTheme()
{
    return g_theme;
}

QString themeColour(Theme theme, const QString& name)
{
    return tokens(theme).value(name);
}

ThemeChoice themeChoiceFromStored(const QString& stored)
{
    if (stored == QLatin1String("light"))
        return ThemeChoice::Light;
    if (stored == QLatin1String("dark"))
        return ThemeChoice::Dark;
    return ThemeChoice::System;
}

QString themeChoiceText(ThemeChoice choice)
{
    switch (choice) {
    case ThemeChoice::Light:
        return QStringLiteral("light");
    case ThemeChoice::Dark:
        return QStringLiteral("dark");
    case ThemeChoice::System:
        break;
    }
    return QStringLiteral("system");
}

Theme themeFor(ThemeChoice choice, bool systemPrefersDark)
{
    if (choice == ThemeChoice::System)
        return systemPrefersDark ? Theme::Dark : Theme::Light;
    return choice == ThemeChoice::Dark ? Theme::Dark : Theme::Light;
}

namespace {

LookSystem thisLookSystem()
{
#ifdef Q_OS_WIN
    return LookSystem::Windows;
#else
    return LookSystem::Other;
#endif
}

} // namespace

QStringList lookFontFamilies(LookSystem system)
{
    if (system == LookSystem::Windows)
        return {QStringLiteral("Segoe UI"), QStringLiteral("Yu Gothic UI"),
                QStringLiteral("Meiryo UI"), QStringLiteral("Noto Sans CJK JP")};
    return {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans JP"),
            QStringLiteral("Noto Sans CJK JP")};
}

QStringList lookFontFamilies()
{
    return lookFontFamilies(thisLookSystem());
}

QFont lookApplicationFont(const QFont& systemFont, LookSystem system)
{
    if (system != LookSystem::Windows)
        return systemFont;
    QStringList families = systemFont.families();
    if (families.isEmpty())
        families << systemFont.family();
    for (const QString& family : lookFontFamilies(system)) {
        if (!families.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    QFont font = systemFont;
    font.setFamilies(families);
    return font;
}

namespace {

// The classes Windows gives fonts of their own (the menus', the tool tips',
// …): Qt sets them from the system at start and again with every new
// style.
const char* const kSystemFontClasses[] = {"QMenu",
                                          "QMenuBar",
                                          "QMessageBox",
                                          "QTipLabel",
                                          "QStatusBar",
                                          "QMdiSubWindowTitleBar",
                                          "QDockWidgetTitle",
                                          "QAbstractItemView"};

// Gives each class's font the look's families where it lacks them.
void useLookClassFonts()
{
    for (const char* kind : kSystemFontClasses) {
        const QFont current = QApplication::font(kind);
        const QFont wanted = lookApplicationFont(current, thisLookSystem());
        if (wanted.families() != current.families())
            QApplication::setFont(wanted, kind);
    }
}

} // namespace

void useLookApplicationFonts()
{
    if (thisLookSystem() != LookSystem::Windows)
        return;
    // Setting the application's font forgets the classes' fonts, so they
    // are read first and set again after it.
    QList<QFont> fonts;
    for (const char* kind : kSystemFontClasses)
        fonts << lookApplicationFont(QApplication::font(kind), thisLookSystem());
    QApplication::setFont(lookApplicationFont(QApplication::font(), thisLookSystem()));
    for (qsizetype i = 0; i < fonts.size(); ++i)
        QApplication::setFont(fonts.at(i), kSystemFontClasses[i]);
}

QString fontFamilyValue(const QStringList& families)
{
    QString value;
    for (const QString& family : families)
        value += QLatin1Char('\'') + family + QStringLiteral("',");
    return value + QStringLiteral("sans-serif");
}

namespace {

QString sheetNamed(const QByteArray& name)
{
    if (name == "main")
        return mainWindowStyleSheet();
    if (name == "edgeTab")
        return edgeTabStyleSheet();
    if (name == "centre")
        return centreStyleSheet();
    if (name == "dialog")
        return dialogStyleSheet();
    if (name == "suggestions")
        return suggestionPopupStyleSheet();
    return QString();
}

} // namespace

void wearSheet(QWidget* widget, const char* sheet)
{
    widget->setProperty("tickoraSheet", QByteArray(sheet));
    widget->setStyleSheet(sheetNamed(sheet));
}

QString lookStyleName(Theme theme, LookSystem system, const QString& platformStyle)
{
    if (system == LookSystem::Windows && theme == Theme::Dark)
        return QStringLiteral("fusion");
    return platformStyle;
}

void applyTheme(Theme theme)
{
    // The style first: setting one may set its own palette.
    static const QString platformStyle = QApplication::style()->name();
    const QString style = lookStyleName(theme, thisLookSystem(), platformStyle);
    if (QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(style);
        // A new style takes the classes' fonts from the system again.
        if (thisLookSystem() == LookSystem::Windows)
            useLookClassFonts();
    }
    // Dialogs of the system's kind (file choosers, message boxes) and the
    // tray's menu take the application's palette: the dark look's, or the
    // one the program started with.
    static std::optional<QPalette> started;
    if (theme == Theme::Dark) {
        if (!started)
            started = QApplication::palette();
        QApplication::setPalette(applicationPalette(theme));
    } else if (started) {
        QApplication::setPalette(*started);
    }
    if (theme == g_theme)
        return;
    g_theme = theme;
    for (QWidget* widget : QApplication::allWidgets()) {
        const QByteArray sheet = widget->property("tickoraSheet").toByteArray();
        if (!sheet.isEmpty())
            widget->setStyleSheet(sheetNamed(sheet));
        // A label coloured by a price move takes the new look's colour.
        const QVariant direction = widget->property("tickoraDirection");
        if (direction.isValid())
            widget->setStyleSheet(changeStyle(market::Direction(direction.toInt())));
        widget->update();
    }
}

QPalette applicationPalette(Theme theme)
{
    if (theme == Theme::Light)
        return QApplication::palette();
    const auto colour = [theme](const char* name) { return shell::colour(theme, name); };
    QPalette p;
    p.setColor(QPalette::Window, colour("backdrop"));
    p.setColor(QPalette::WindowText, colour("ink"));
    p.setColor(QPalette::Base, colour("surface"));
    p.setColor(QPalette::AlternateBase, colour("panel"));
    p.setColor(QPalette::ToolTipBase, colour("panel"));
    p.setColor(QPalette::ToolTipText, colour("ink"));
    p.setColor(QPalette::PlaceholderText, colour("muted"));
    p.setColor(QPalette::Text, colour("ink"));
    p.setColor(QPalette::Button, colour("hover2"));
    p.setColor(QPalette::ButtonText, colour("ink"));
    p.setColor(QPalette::BrightText, colour("onAccent"));
    p.setColor(QPalette::Light, colour("inputBorder"));
    p.setColor(QPalette::Midlight, colour("divider"));
    p.setColor(QPalette::Mid, colour("inputBorder"));
    p.setColor(QPalette::Dark, colour("shade"));
    p.setColor(QPalette::Shadow, colour("shadow"));
    p.setColor(QPalette::Highlight, colour("highlight"));
    p.setColor(QPalette::HighlightedText, colour("onAccent"));
    p.setColor(QPalette::Link, colour("link"));
    p.setColor(QPalette::LinkVisited, colour("link"));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, colour("stale"));
    return p;
}

QString mainWindowStyleSheet(Theme theme)
{
    return sheet("main", theme);
}

QString dialogStyleSheet(Theme theme)
{
    return sheet("dialog", theme);
}

QString edgeTabStyleSheet(Theme theme)
{
    return sheet("edge_tab", theme);
}

QString cardMetaColour(alerts::Priority priority, Theme theme)
{
    switch (priority) {
    case alerts::Priority::High:
        return themeColour(theme, QStringLiteral("metaHigh"));
    case alerts::Priority::Low:
        return themeColour(theme, QStringLiteral("metaLow"));
    case alerts::Priority::Normal:
        break;
    }
    return themeColour(theme, QStringLiteral("metaNormal"));
}

QString centreStyleSheet(Theme theme)
{
    // Rules of one card are scoped to it: the card's frame rule would
    // otherwise reach its labels, which are frames too. The light look keeps
    // the system's own dialog and buttons; the dark one paints them.
    if (theme == Theme::Dark)
        return sheet("centre", theme) + sheet("centre_dark", theme);
    return sheet("centre", theme);
}

QString suggestionPopupStyleSheet(Theme theme)
{
    return sheet("suggestions", theme);
}

const Palette& palette()
{
    return palette(g_theme);
}

const Palette& palette(Theme theme)
{
    const auto from = [](Theme look) {
        return Palette{colour(look, "rise"),  colour(look, "fall"),   colour(look, "flat"),
                       colour(look, "muted"), colour(look, "rowInk"), colour(look, "stale"),
                       colour(look, "star")};
    };
    static const Palette light = from(Theme::Light);
    static const Palette dark = from(Theme::Dark);
    return theme == Theme::Dark ? dark : light;
}

QColor directionColour(market::Direction direction)
{
    switch (direction) {
    case market::Direction::Rise:
        return palette().rise;
    case market::Direction::Fall:
        return palette().fall;
    case market::Direction::Flat:
        break;
    }
    return palette().flat;
}

void colourByDirection(QWidget* widget, std::optional<market::Direction> direction)
{
    widget->setProperty("tickoraDirection", direction ? QVariant(int(*direction)) : QVariant());
    widget->setStyleSheet(direction ? changeStyle(*direction) : QString());
}

QString changeStyle(market::Direction direction)
{
    return QStringLiteral("color:%1;").arg(directionColour(direction).name());
}

} // namespace tickora::shell
