#include "shell/theme/style.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

namespace tickora::shell {

namespace {

Theme g_theme = Theme::Light;

// The colours of each look by name; the sheets below say "@name" where a
// colour depends on the look. Dark keeps the meanings: red up, blue down,
// amber for the star and an alert; text colours are chosen to read on their
// backgrounds (tst_contrast checks every pair against WCAG's ratios).
const QHash<QString, QString>& tokens(Theme theme)
{
    static const QHash<QString, QString> light{
        {"surface", "white"},          {"ink", "#14213d"},         {"strong", "#111827"},
        {"label", "#24324a"},          {"muted", "#667085"},       {"subtle", "#344054"},
        {"subtle2", "#475467"},        {"stale", "#878fa0"},       {"starOff", "#d0d5dd"},
        {"cardOff", "#ead77c"},        {"cardOffText", "#7c755b"}, {"voteOff", "#cbd5e1"},
        {"voteOffText", "#f8fafc"},    {"link", "#0b63ce"},        {"error", "#b42318"},
        {"panel", "#f6f8fb"},          {"panel2", "#f8fafc"},      {"primaryOff", "#9eb9dc"},
        {"selected", "#e8f0fc"},       {"hover", "#f0f4fa"},       {"hover2", "#eef2f6"},
        {"inputBorder", "#ccd4e0"},    {"divider", "#edf0f4"},     {"frame", "rgba(20,33,61,45)"},
        {"focus", "#0b63ce"},          {"ringDark", "#14213d"},    {"cardBorder", "#e4e7ec"},
        {"metaNormal", "#b54708"},     {"metaHigh", "#b42318"},    {"metaLow", "#175cd3"},
        {"header", "#0b3d91"},         {"primary", "#0b63ce"},     {"buy", "#d92d20"},
        {"sell", "#1570ef"},           {"onAccent", "white"},      {"cardButton", "#f2b705"},
        {"cardButtonText", "#14213d"}, {"star", "#f5b301"},        {"ring", "#fdb022"},
        {"backdrop", "#f6f8fb"},
    };
    static const QHash<QString, QString> dark{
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
        {"header", "#0b3d91"},
        {"primary", "#0b63ce"},
        {"buy", "#d92d20"},
        {"sell", "#1570ef"},
        {"onAccent", "white"},
        {"cardButton", "#f2b705"},
        {"cardButtonText", "#14213d"},
        {"star", "#f5b301"},
        {"ring", "#fdb022"},
        {"backdrop", "#10161f"},
    };
    return theme == Theme::Dark ? dark : light;
}

// The families the look names. Elsewhere than on Windows neither exists as
// a rule, so a Japanese face that does follows them; without it every
// size and weight would fall back glyph by glyph.
#ifdef Q_OS_WIN
const QString kFontFamilies = QStringLiteral("'Segoe UI','Noto Sans JP',sans-serif");
#else
const QString kFontFamilies =
    QStringLiteral("'Segoe UI','Noto Sans JP','Noto Sans CJK JP',sans-serif");
#endif

// The sheet with each "@name" replaced by its colour in `theme` ("@fonts"
// by the families).
QString themed(QString sheet, Theme theme)
{
    static const QRegularExpression token(QStringLiteral("@([A-Za-z0-9]+)"));
    const QHash<QString, QString>& colours = tokens(theme);
    QString out;
    out.reserve(sheet.size());
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : token.globalMatch(sheet)) {
        out += QStringView(sheet).mid(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        out +=
            name == QLatin1String("fonts") ? kFontFamilies : colours.value(name, match.captured(0));
        at = match.capturedEnd();
    }
    out += QStringView(sheet).mid(at);
    return out;
}

} // namespace

Theme currentTheme()
{
    return g_theme;
}

void setCurrentTheme(Theme theme)
{
    g_theme = theme;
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

void applyTheme(Theme theme)
{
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
    const auto colour = [theme](const char* name) {
        return QColor(themeColour(theme, QLatin1String(name)));
    };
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
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, colour("inputBorder"));
    p.setColor(QPalette::Midlight, colour("divider"));
    p.setColor(QPalette::Mid, colour("inputBorder"));
    p.setColor(QPalette::Dark, QColor(0x0b, 0x10, 0x17));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, colour("link"));
    p.setColor(QPalette::LinkVisited, colour("link"));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, colour("stale"));
    return p;
}

QString mainWindowStyleSheet(Theme theme)
{
    return themed(QStringLiteral(R"css(
QWidget {
    font-family: @fonts;
    color: @ink;
    font-size: 14px;
}
QFrame#shell {
    background: @surface;
    border: 1px solid @frame;
    border-radius: 14px;
}
QFrame#header {
    background: @header;
    border-top-left-radius: 13px;
    border-top-right-radius: 13px;
}
QLabel#logo {
    background: @onAccent;
    color: @header;
    border-radius: 7px;
    font-size: 11px;
    font-weight: 700;
}
QLabel#title {
    color: @onAccent;
}
QPushButton#headerButton {
    background: rgba(255,255,255,0.14);
    color: @onAccent;
    border: 0;
    border-radius: 7px;
    font-size: 17px;
    font-weight: 700;
}
QPushButton#headerButton:hover {
    background: rgba(255,255,255,0.25);
}
QFrame#body {
    background: @surface;
    border-bottom-left-radius: 13px;
    border-bottom-right-radius: 13px;
}
QLabel#fieldLabel {
    color: @label;
    font-weight: 700;
}
QLineEdit {
    background: @surface;
    border: 1px solid @inputBorder;
    border-radius: 9px;
    height: 38px;
    padding: 0 10px;
}
QLineEdit:focus {
    border: 2px solid @focus;
    padding: 0 9px;
}
QPushButton#searchButton {
    background: @primary;
    color: @onAccent;
    border: 0;
    border-radius: 9px;
    font-weight: 700;
    height: 38px;
    padding: 0 15px;
}
QPushButton#searchButton:disabled {
    background: @primaryOff;
}
QLabel#status {
    color: @muted;
    font-size: 11px;
}
QFrame#result {
    border-top: 1px solid @divider;
}
QLabel#companyName {
    color: @strong;
    font-size: 17px;
    font-weight: 700;
}
QLabel#muted {
    color: @muted;
    font-weight: 700;
}
QFrame#priceBox {
    background: @panel;
    border-radius: 10px;
}
QLabel#price {
    color: @strong;
    font-size: 24px;
    font-weight: 700;
}
QLabel#change {
    font-size: 14px;
    font-weight: 700;
}
QLabel#updated {
    color: @muted;
    font-size: 11px;
}
QFrame#voteBox {
    background: @panel2;
    border: 1px solid @divider;
    border-radius: 10px;
}
QLabel#voteTitle {
    color: @strong;
    font-size: 14px;
    font-weight: 700;
}
QLabel#voteResult {
    color: @subtle;
    font-weight: 700;
}
QLabel#voteCount {
    color: @muted;
    font-size: 11px;
}
QLabel#voteStatus {
    color: @muted;
    font-size: 11px;
}
QPushButton#voteBuyButton {
    background: @buy;
    color: @onAccent;
    border: 0;
    border-radius: 8px;
    font-weight: 700;
    height: 34px;
}
QPushButton#voteSellButton {
    background: @sell;
    color: @onAccent;
    border: 0;
    border-radius: 8px;
    font-weight: 700;
    height: 34px;
}
QPushButton#voteBuyButton:disabled, QPushButton#voteSellButton:disabled {
    background: @voteOff;
    color: @voteOffText;
}
QPushButton#newsButton {
    background: @header;
    color: @onAccent;
    border: 0;
    border-radius: 9px;
    font-size: 13px;
    font-weight: 700;
    height: 39px;
    padding: 0 8px;
}
QPushButton#newsButton:hover {
    background: @primary;
}
QPushButton#cardButton {
    background: @cardButton;
    color: @cardButtonText;
    border: 0;
    border-radius: 9px;
    font-size: 13px;
    font-weight: 700;
    height: 39px;
    padding: 0 8px;
}
QPushButton#cardButton:disabled {
    background: @cardOff;
    color: @cardOffText;
}
QLabel#refreshFailure {
    color: @stale;
    font-size: 11px;
}
QLabel#marketState {
    color: @subtle2;
    font-size: 11px;
    font-weight: 700;
}
QPushButton#watchButton {
    border: 0;
    background: transparent;
    color: @star;
    font-size: 17px;
    font-weight: 700;
}
QPushButton#watchButton:disabled {
    color: @starOff;
}
QFrame#watchlist {
    background: @panel2;
    border: 1px solid @divider;
    border-radius: 10px;
}
QLabel#watchlistTitle {
    color: @subtle;
    font-weight: 700;
}
QListWidget#watchlistRows {
    background: transparent;
    border: 1px solid transparent;
    border-radius: 6px;
}
QListWidget#watchlistRows QScrollBar:vertical {
    background: transparent;
    width: 6px;
    margin: 0;
}
QListWidget#watchlistRows QScrollBar::handle:vertical {
    background: @voteOff;
    border-radius: 3px;
    min-height: 18px;
}
QListWidget#watchlistRows QScrollBar::add-line:vertical,
QListWidget#watchlistRows QScrollBar::sub-line:vertical {
    height: 0;
}
QListWidget#watchlistRows QScrollBar::add-page:vertical,
QListWidget#watchlistRows QScrollBar::sub-page:vertical {
    background: transparent;
}
QListWidget#watchlistRows::item:selected {
    background: @selected;
}
QListWidget#watchlistRows::item:hover {
    background: @hover;
}
QMenu {
    background: @surface;
    border: 1px solid @inputBorder;
    padding: 4px;
}
QMenu::item {
    padding: 6px 16px;
    color: @ink;
}
QMenu::item:selected {
    background: @selected;
}
QMenu::separator {
    height: 1px;
    background: @divider;
    margin: 4px 6px;
}
QLabel#portfolioSummary {
    color: @subtle;
    font-size: 11px;
    font-weight: 700;
}
QPushButton#watchlistMenuButton {
    background: transparent;
    color: @subtle2;
    border: 0;
    border-radius: 6px;
    font-size: 14px;
    font-weight: 700;
}
QPushButton#watchlistMenuButton:hover {
    background: @hover2;
}
QPushButton#undoButton {
    background: transparent;
    color: @link;
    border: 0;
    font-size: 11px;
    font-weight: 700;
    padding: 0 2px;
}
QPushButton#headerButton:focus, QPushButton#searchButton:focus,
QPushButton#voteBuyButton:focus, QPushButton#voteSellButton:focus,
QPushButton#newsButton:focus {
    border: 2px solid @ring;
}
QPushButton#cardButton:focus, QPushButton#watchButton:focus, QPushButton#undoButton:focus,
QPushButton#watchlistMenuButton:focus {
    border: 2px solid @ringDark;
    border-radius: 6px;
}
QListWidget#watchlistRows:focus {
    border: 1px solid @focus;
}
QScrollArea#bodyScroll, QWidget#bodyViewport {
    background: transparent;
    border: 0;
}
QScrollBar#bodyScrollBar:vertical {
    background: transparent;
    width: 6px;
    margin: 4px 0 17px 0;
}
QScrollBar#bodyScrollBar::handle:vertical {
    background: @voteOff;
    border-radius: 3px;
    min-height: 24px;
}
QScrollBar#bodyScrollBar::add-line:vertical, QScrollBar#bodyScrollBar::sub-line:vertical {
    height: 0;
}
QScrollBar#bodyScrollBar::add-page:vertical, QScrollBar#bodyScrollBar::sub-page:vertical {
    background: transparent;
}
)css"),
                  theme);
}

QString dialogStyleSheet(Theme theme)
{
    return themed(QStringLiteral(R"css(
QDialog#formDialog {
    background: @surface;
}
QDialog#formDialog QWidget {
    font-family: @fonts;
    color: @ink;
    font-size: 14px;
}
QDialog#formDialog QLabel#dialogHeading {
    color: @strong;
    font-size: 14px;
    font-weight: 700;
}
QDialog#formDialog QLabel#dialogCaption {
    color: @muted;
    font-size: 11px;
}
QDialog#formDialog QLabel#fieldLabel {
    color: @label;
    font-weight: 700;
}
QDialog#formDialog QLabel#dialogError {
    color: @error;
    font-size: 11px;
}
QDialog#formDialog QLabel#dialogWarning {
    color: @metaNormal;
}
QLineEdit {
    background: @surface;
    border: 1px solid @inputBorder;
    border-radius: 8px;
    height: 32px;
    padding: 0 8px;
}
QLineEdit:focus {
    border: 2px solid @focus;
}
QPushButton#primaryButton, QPushButton#secondaryButton {
    border: 0;
    border-radius: 8px;
    font-weight: 700;
    height: 34px;
    padding: 0 14px;
}
QPushButton#primaryButton {
    background: @primary;
    color: @onAccent;
}
QPushButton#secondaryButton {
    background: @hover2;
    color: @subtle;
}
QPushButton#primaryButton:focus, QPushButton#secondaryButton:focus {
    border: 2px solid @ring;
}
QScrollArea#importPlan {
    background: transparent;
    border: 1px solid transparent;
    border-radius: 6px;
}
QScrollArea#importPlan:focus {
    border: 1px solid @focus;
}
QScrollArea#importPlan QLabel {
    background: transparent;
}
QScrollArea#importPlan QScrollBar:vertical {
    background: transparent;
    width: 6px;
    margin: 0;
}
QScrollArea#importPlan QScrollBar::handle:vertical {
    background: @voteOff;
    border-radius: 3px;
    min-height: 18px;
}
QScrollArea#importPlan QScrollBar::add-line:vertical,
QScrollArea#importPlan QScrollBar::sub-line:vertical {
    height: 0;
}
QScrollArea#importPlan QScrollBar::add-page:vertical,
QScrollArea#importPlan QScrollBar::sub-page:vertical {
    background: transparent;
}
QRadioButton {
    color: @ink;
}
QRadioButton::indicator {
    width: 14px;
    height: 14px;
    border-radius: 8px;
    border: 1px solid @stale;
    background: @surface;
}
QRadioButton::indicator:checked {
    width: 8px;
    height: 8px;
    border: 4px solid @focus;
}
)css"),
                  theme);
}

QString edgeTabStyleSheet(Theme theme)
{
    return themed(QStringLiteral(R"css(
QPushButton#edgeTab {
    background: @header;
    color: @onAccent;
    border: 0;
    border-radius: 10px 0 0 10px;
    font-size: 14px;
    font-weight: 700;
}
QPushButton#edgeTab:hover {
    background: @primary;
}
)css"),
                  theme);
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
    // otherwise reach its labels, which are frames too.
    QString sheet =
        themed(QStringLiteral("QLabel#centreHeading{font-size:17px;font-weight: 700;color:@strong;}"
                              "QLabel#centreSubtitle{color:@muted;}"
                              "QLabel#centreNote{padding:18px;color:@muted;}"
                              "QLabel#centreNote[failure=\"true\"]{color:@error;}"
                              "QLabel#centreLinkFailure{color:@error;}"
                              "QFrame#centreCard{border:1px solid @cardBorder;border-radius:9px;"
                              "background:@surface;}"
                              "QLabel#cardMeta{font-weight: 700;color:@metaNormal;}"
                              "QLabel#cardMeta[priority=\"high\"]{color:@metaHigh;}"
                              "QLabel#cardMeta[priority=\"low\"]{color:@metaLow;}"
                              "QLabel#cardTitle{font-weight: 700;font-size:14px;}"
                              "QLabel#cardBody{color:@subtle;}"
                              "QLabel#cardTime{color:@muted;font-size:11px;}"),
               theme);
    // The light look keeps the system's own dialog and buttons; the dark one
    // paints them.
    if (theme == Theme::Dark)
        sheet +=
            themed(QStringLiteral(
                       "QDialog{background:@backdrop;}"
                       "QLabel{color:@ink;}"
                       "QScrollArea, QWidget#centreList{background:@backdrop;border:0;}"
                       "QPushButton{background:@hover2;color:@ink;border:1px solid @inputBorder;"
                       "border-radius:6px;padding:4px 10px;}"
                       "QPushButton:focus{border:2px solid @ring;}"
                       "QScrollBar:vertical{background:@backdrop;width:10px;}"
                       "QScrollBar::handle:vertical{background:@voteOff;border-radius:4px;"
                       "min-height:20px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"),
                   theme);
    return sheet;
}

QString suggestionPopupStyleSheet(Theme theme)
{
    return themed(
        QStringLiteral(
            "QFrame#suggestions{background:@surface;border:1px solid @inputBorder;}"
            "QListWidget#suggestionList{background:@surface;border:0;outline:0;}"
            "QListWidget#suggestionList::item{padding:5px 9px;border:0;background:@surface;"
            "color:@ink;}"
            "QListWidget#suggestionList::item:hover{background:@panel;}"
            "QListWidget#suggestionList::item:selected{background:@selected;color:@ink;}"),
        theme);
}

const Palette& palette()
{
    return palette(g_theme);
}

const Palette& palette(Theme theme)
{
    static const Palette light{QColor(0xd9, 0x2d, 0x20), QColor(0x14, 0x68, 0xe0),
                               QColor(0x34, 0x40, 0x54), QColor(0x66, 0x70, 0x85),
                               QColor(0x11, 0x18, 0x27), QColor(0x87, 0x8f, 0xa0),
                               QColor(0xf5, 0xb3, 0x01)};
    static const Palette dark{QColor(0xff, 0x6b, 0x5e), QColor(0x5e, 0xa8, 0xff),
                              QColor(0xc5, 0xcb, 0xd3), QColor(0x9a, 0xa4, 0xb2),
                              QColor(0xe4, 0xe8, 0xee), QColor(0x7d, 0x87, 0x96),
                              QColor(0xf5, 0xb3, 0x01)};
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
