#pragma once

#include "alerts/centre_cards.h"
#include "market/quote.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tickora::shell {

// The two looks. The program follows the desktop's preference unless the
// user chose one (see the tray's "テーマ").
enum class Theme { Light, Dark };
// Every sheet and palette asked for without a theme takes the current one
// (see applyTheme).
Theme currentTheme();
// A named colour of a look ("surface", "ink", "muted", "rise", …), from the
// one table of the look that the sheets, palette() and the application
// palette are made of.
QString themeColour(Theme theme, const QString& name);

// The user's choice of look, stored as view/theme = "system", "light" or
// "dark" (anything else reads as "system").
enum class ThemeChoice { System, Light, Dark };
ThemeChoice themeChoiceFromStored(const QString& stored);
QString themeChoiceText(ThemeChoice choice); // what is stored
// The look a choice gives, given what the desktop prefers.
Theme themeFor(ThemeChoice choice, bool systemPrefersDark);

// The systems whose looks differ: Windows, and the others.
enum class LookSystem { Windows, Other };

// The font families of the look, in order of preference: each sheet's
// font-family and the title's own font. Segoe UI first; it has no Japanese
// glyphs, so on Windows the Japanese UI faces follow it (Yu Gothic UI,
// then Meiryo UI, where Windows has no Noto Sans JP), elsewhere Noto Sans
// JP. Both end with Noto Sans CJK JP, which Debian's fonts-noto-cjk
// provides and Wine finds there, so that neither falls glyph by glyph to
// whatever face the system picks.
QStringList lookFontFamilies(LookSystem system);
// Those of the system the program runs on.
QStringList lookFontFamilies();
// `families` as a style sheet's font-family value, quoted, then sans-serif.
QString fontFamilyValue(const QStringList& families);

// A font Qt takes from the system (the application's, the menus', the
// tool tips'), for the look: on Windows the system's family stays first
// and the look's families follow it at the system's size, so that the tray
// menu, the edge tab and tool tips draw Japanese in a Japanese face (the
// system's Segoe UI has none, and what Windows' fallback finds may draw
// kanji in Chinese forms); elsewhere the desktop's font stays as it is.
QFont lookApplicationFont(const QFont& systemFont, LookSystem system);
// Sets those fonts of the application; before the first widget.
void useLookApplicationFonts();

// The Qt style a look is drawn on. Qt's native Windows style draws the
// menus (the tray's) and scroll bars with the system's light theme parts
// whatever the palette, so on Windows the dark look takes Qt's Fusion,
// which follows the palette; the light look, and every look elsewhere,
// keeps the style the platform started with.
QString lookStyleName(Theme theme, LookSystem system, const QString& platformStyle);

// Makes `theme` the current one, with its application palette and style,
// and restyles every open window of the program that wears one of the
// sheets below (each carries its sheet's name in the property
// "tickoraSheet"), so a switch needs no restart.
void applyTheme(Theme theme);
// The application palette of a look, for what the sheets do not reach.
QPalette applicationPalette(Theme theme);
// Marks `widget` as wearing the named sheet ("main", "edgeTab", "centre",
// "dialog", "suggestions") and sets it in the current theme.
void wearSheet(QWidget* widget, const char* sheet);

// Style sheet of the main window: the rounded white card with its navy
// header, the grey price and vote panels and the coloured buttons.
QString mainWindowStyleSheet(Theme theme = currentTheme());

// Style sheet of the program's small form dialogs (price alert, holdings,
// import): white, the fields and buttons of the window, no stock icons.
QString dialogStyleSheet(Theme theme = currentTheme());

// Style sheet of the edge tab: a navy button rounded on its left side.
QString edgeTabStyleSheet(Theme theme = currentTheme());

// Style sheet of the two centres, set on the dialog: heading, subtitle,
// the one-line notes (grey, red with the property failure=true) and the
// rows of a card, the meta line coloured by its property priority.
QString centreStyleSheet(Theme theme = currentTheme());

// The search suggestions under the search field: a list in a thin border,
// the line under the pointer shaded, the selected one light blue.
QString suggestionPopupStyleSheet(Theme theme = currentTheme());

// The colour of a card's meta line: red for high, amber for normal, blue
// for low priority.
QString cardMetaColour(alerts::Priority priority, Theme theme = currentTheme());

// The colours that carry a meaning, the same in every widget: a rise is
// red and a fall blue (as Japanese quotes have them), flat or unknown a
// dark grey; muted captions, body ink, a figure that is out of date, and
// the amber of the star and of an alert. Each is a colour of the look's
// table (see themeColour): "rise", "fall", "flat", "muted", "rowInk",
// "stale" and "star".
struct Palette {
    QColor rise;
    QColor fall;
    QColor flat;
    QColor muted;
    QColor ink;
    QColor stale;
    QColor alert; // the watchlist star and a row's alert mark
};
const Palette& palette();
const Palette& palette(Theme theme);

// The colour of a price move, and the change label's style in it.
QColor directionColour(market::Direction direction);
QString changeStyle(market::Direction direction);
// Colours `widget`'s text by a price move (nothing: the sheet's own colour),
// and keeps it so when the look changes.
void colourByDirection(QWidget* widget, std::optional<market::Direction> direction);

} // namespace tickora::shell

Q_DECLARE_METATYPE(tickora::shell::Theme)
Q_DECLARE_METATYPE(tickora::shell::ThemeChoice)
Q_DECLARE_METATYPE(tickora::shell::LookSystem)
