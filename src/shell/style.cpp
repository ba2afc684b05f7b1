/*
 * Supplies the look of the shell's widgets as strings and colours: three fixed style sheets, one
 * filled in from the card priorities, and the palette behind the colours of price moves. The
 * functions build on each other in two chains: cardMetaColour feeds centreStyleSheet, and palette
 * feeds directionColour, which feeds changeStyle. No widget is touched here; a caller takes the
 * text or colour and sets it itself. The sheets pick widgets by class and object name, so renaming
 * a widget without its rule silently drops its styling.
 */
#include "shell/style.h"

namespace tickora::shell {

// The QWidget rule at the top gives the font, size and ink to whatever lies under the widget that
// wears the sheet. The rules with an object name are more specific and override just the
// properties they mention: QLabel#title sets only a colour and so keeps the 14px. QLabel#change
// names no colour, because changeStyle supplies it by direction.
QString mainWindowStyleSheet()
{
    // Some numbers belong together. A line edit has 1px of border and 10px of padding, with the
    // focus 2px and 9px: 11px either way, so the text does not shift sideways. The rows' list has
    // a transparent 1px border for the same reason, which the focus merely colours. The header and
    // body corners are 13px, one less than the shell's 14px, to fit inside its 1px border.
    return QStringLiteral(R"css(
QWidget {
    font-family: 'Segoe UI','Noto Sans JP',sans-serif;
    color: #14213d;
    font-size: 14px;
}
QFrame#shell {
    background: white;
    border: 1px solid rgba(20,33,61,45);
    border-radius: 14px;
}
QFrame#header {
    background: #0b3d91;
    border-top-left-radius: 13px;
    border-top-right-radius: 13px;
}
QLabel#logo {
    background: white;
    color: #0b3d91;
    border-radius: 7px;
    font-size: 12px;
    font-weight: 900;
}
QLabel#title {
    color: white;
}
QPushButton#headerButton {
    background: rgba(255,255,255,0.14);
    color: white;
    border: 0;
    border-radius: 7px;
    font-size: 17px;
    font-weight: 800;
}
QPushButton#headerButton:hover {
    background: rgba(255,255,255,0.25);
}
QFrame#body {
    background: white;
    border-bottom-left-radius: 13px;
    border-bottom-right-radius: 13px;
}
QLabel#fieldLabel {
    color: #24324a;
    font-weight: 700;
}
QLineEdit {
    background: white;
    border: 1px solid #ccd4e0;
    border-radius: 9px;
    height: 38px;
    padding: 0 10px;
}
QLineEdit:focus {
    border: 2px solid #0b63ce;
    padding: 0 9px;
}
QPushButton#searchButton {
    background: #0b63ce;
    color: white;
    border: 0;
    border-radius: 9px;
    font-weight: 800;
    height: 38px;
    padding: 0 15px;
}
QPushButton#searchButton:disabled {
    background: #9eb9dc;
}
QLabel#status {
    color: #667085;
    font-size: 12px;
}
QFrame#result {
    border-top: 1px solid #edf0f4;
}
QLabel#companyName {
    color: #111827;
    font-size: 16px;
    font-weight: 800;
}
QLabel#muted {
    color: #667085;
    font-weight: 700;
}
QFrame#priceBox {
    background: #f6f8fb;
    border-radius: 10px;
}
QLabel#price {
    color: #111827;
    font-size: 24px;
    font-weight: 900;
}
QLabel#change {
    font-size: 15px;
    font-weight: 800;
}
QLabel#updated {
    color: #667085;
    font-size: 11px;
}
QFrame#voteBox {
    background: #f8fafc;
    border: 1px solid #edf0f4;
    border-radius: 10px;
}
QLabel#voteTitle {
    color: #111827;
    font-size: 14px;
    font-weight: 900;
}
QLabel#voteResult {
    color: #344054;
    font-weight: 800;
}
QLabel#voteCount {
    color: #667085;
    font-size: 12px;
}
QLabel#voteStatus {
    color: #667085;
    font-size: 11px;
}
QPushButton#voteBuyButton {
    background: #d92d20;
    color: white;
    border: 0;
    border-radius: 8px;
    font-weight: 900;
    height: 34px;
}
QPushButton#voteSellButton {
    background: #1570ef;
    color: white;
    border: 0;
    border-radius: 8px;
    font-weight: 900;
    height: 34px;
}
QPushButton#voteBuyButton:disabled, QPushButton#voteSellButton:disabled {
    background: #cbd5e1;
    color: #f8fafc;
}
QPushButton#newsButton {
    background: #0b3d91;
    color: white;
    border: 0;
    border-radius: 9px;
    font-size: 13px;
    font-weight: 900;
    height: 39px;
    padding: 0 8px;
}
QPushButton#newsButton:hover {
    background: #0b63ce;
}
QPushButton#cardButton {
    background: #f2b705;
    color: #14213d;
    border: 0;
    border-radius: 9px;
    font-size: 13px;
    font-weight: 900;
    height: 39px;
    padding: 0 8px;
}
QPushButton#cardButton:disabled {
    background: #ead77c;
    color: #7c755b;
}
QLabel#refreshFailure {
    color: #98a2b3;
    font-size: 11px;
}
QLabel#marketState {
    color: #475467;
    font-size: 11px;
    font-weight: 700;
}
QPushButton#watchButton {
    border: 0;
    background: transparent;
    color: #f5b301;
    font-size: 17px;
    font-weight: 900;
}
QPushButton#watchButton:disabled {
    color: #d0d5dd;
}
QFrame#watchlist {
    background: #f8fafc;
    border: 1px solid #edf0f4;
    border-radius: 10px;
}
QLabel#watchlistTitle {
    color: #344054;
    font-weight: 800;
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
    background: #cbd5e1;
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
    background: #e8f0fc;
}
QListWidget#watchlistRows::item:hover {
    background: #f0f4fa;
}
QMenu {
    background: white;
    border: 1px solid #ccd4e0;
    padding: 4px;
}
QMenu::item {
    padding: 6px 16px;
    color: #14213d;
}
QMenu::item:selected {
    background: #e8f0fc;
}
QMenu::separator {
    height: 1px;
    background: #edf0f4;
    margin: 4px 6px;
}
QLabel#portfolioSummary {
    color: #344054;
    font-size: 11px;
    font-weight: 700;
}
QPushButton#watchlistMenuButton {
    background: transparent;
    color: #475467;
    border: 0;
    border-radius: 6px;
    font-size: 15px;
    font-weight: 900;
}
QPushButton#watchlistMenuButton:hover {
    background: #eef2f6;
}
QPushButton#undoButton {
    background: transparent;
    color: #0b63ce;
    border: 0;
    font-size: 12px;
    font-weight: 800;
    padding: 0 2px;
}
QPushButton#headerButton:focus, QPushButton#searchButton:focus,
QPushButton#voteBuyButton:focus, QPushButton#voteSellButton:focus,
QPushButton#newsButton:focus {
    border: 2px solid #fdb022;
}
QPushButton#cardButton:focus, QPushButton#watchButton:focus, QPushButton#undoButton:focus,
QPushButton#watchlistMenuButton:focus {
    border: 2px solid #14213d;
    border-radius: 6px;
}
QListWidget#watchlistRows:focus {
    border: 1px solid #0b63ce;
}
)css");
}

// The base font and ink are written under QDialog#formDialog and so need a dialog of that object
// name, while the field and button rules match wherever the sheet is set. Both buttons take their
// shape from one shared rule, so a change of height or padding there reaches the two alike.
QString dialogStyleSheet()
{
    return QStringLiteral(R"css(
QDialog#formDialog {
    background: white;
}
QDialog#formDialog QWidget {
    font-family: 'Segoe UI','Noto Sans JP',sans-serif;
    color: #14213d;
    font-size: 14px;
}
QLabel#dialogHeading {
    color: #111827;
    font-size: 15px;
    font-weight: 800;
}
QLabel#dialogCaption {
    color: #667085;
    font-size: 12px;
}
QLabel#fieldLabel {
    color: #24324a;
    font-weight: 700;
}
QLabel#dialogError {
    color: #b42318;
    font-size: 12px;
}
QLineEdit {
    background: white;
    border: 1px solid #ccd4e0;
    border-radius: 8px;
    height: 32px;
    padding: 0 8px;
}
QLineEdit:focus {
    border: 2px solid #0b63ce;
}
QPushButton#primaryButton, QPushButton#secondaryButton {
    border: 0;
    border-radius: 8px;
    font-weight: 800;
    height: 34px;
    padding: 0 14px;
}
QPushButton#primaryButton {
    background: #0b63ce;
    color: white;
}
QPushButton#secondaryButton {
    background: #eef2f6;
    color: #344054;
}
QPushButton#primaryButton:focus, QPushButton#secondaryButton:focus {
    border: 2px solid #fdb022;
}
)css");
}

// The hover rule names only the background; the other properties carry over from the plain rule
// while the pointer is on the tab.
QString edgeTabStyleSheet()
{
    return QStringLiteral(R"css(
QPushButton#edgeTab {
    background: #0b3d91;
    color: white;
    border: 0;
    border-radius: 10px 0 0 10px;
    font-size: 15px;
    font-weight: 900;
}
QPushButton#edgeTab:hover {
    background: #0b63ce;
}
)css");
}

// Returned as text rather than as a QColor because centreStyleSheet pastes it straight into its
// rules.
QString cardMetaColour(alerts::Priority priority)
{
    switch (priority) {
    case alerts::Priority::High:
        return QStringLiteral("#b42318");
    case alerts::Priority::Low:
        return QStringLiteral("#175cd3");
    case alerts::Priority::Normal:
        break;
    }
    // Normal breaks out of the switch to here, so a value outside the enumerators gets the normal
    // colour too. With no default label, a compiler that checks enum switches can point out a
    // priority added later.
    return QStringLiteral("#b54708");
}

// The meta line's plain rule carries the normal colour and thus serves any card whose priority
// property is unset or neither "high" nor "low"; the rules with a property selector are more
// specific and win when they match. Qt evaluates such selectors when it polishes a widget, so a
// property changed after that shows only once the style is applied again. The arguments fill %1,
// %2 and %3 in the order normal, high, low: a high card gets #b42318.
QString centreStyleSheet()
{
    // Rules of one card are scoped to it: the card's frame rule would
    // otherwise reach its labels, which are frames too.
    return QStringLiteral("QLabel#centreHeading{font-size:18px;font-weight:900;color:#111827;}"
                          "QLabel#centreSubtitle{color:#667085;}"
                          "QLabel#centreNote{padding:18px;color:#667085;}"
                          "QLabel#centreNote[failure=\"true\"]{color:#b42318;}"
                          "QFrame#centreCard{border:1px solid #e4e7ec;border-radius:9px;"
                          "background:white;}"
                          "QLabel#cardMeta{font-weight:800;color:%1;}"
                          "QLabel#cardMeta[priority=\"high\"]{color:%2;}"
                          "QLabel#cardMeta[priority=\"low\"]{color:%3;}"
                          "QLabel#cardTitle{font-weight:900;font-size:14px;}"
                          "QLabel#cardBody{color:#344054;}"
                          "QLabel#cardTime{color:#667085;font-size:11px;}")
        .arg(cardMetaColour(alerts::Priority::Normal), cardMetaColour(alerts::Priority::High),
             cardMetaColour(alerts::Priority::Low));
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const Palette& palette()
{
    // Filled by position in the order of Palette's fields: rise, fall, flat, muted, ink, stale,
    // alert. All are QColor, so two swapped entries would still compile. Some values also stand as
    // text in the main sheet, such as the star's #f5b301, and have to be changed in both places to
    // stay equal.
    static const Palette light{QColor(0xd9, 0x2d, 0x20), QColor(0x15, 0x70, 0xef),
                               QColor(0x34, 0x40, 0x54), QColor(0x66, 0x70, 0x85),
                               QColor(0x11, 0x18, 0x27), QColor(0x98, 0xa2, 0xb3),
                               QColor(0xf5, 0xb3, 0x01)};
    return light;
}

// Flat leaves the switch and shares the last return with any value that is no enumerator, so the
// result is a valid colour in each case.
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

// A bare declaration without a selector, meant for a widget's own style sheet; for a rise it reads
// "color:#d92d20;". Setting it replaces the sheet the widget had of its own, while rules from a
// parent's sheet, such as the font size, still apply.
QString changeStyle(market::Direction direction)
{
    // QColor::name() writes #rrggbb and leaves out the alpha, so a translucent palette colour
    // would come out opaque here.
    return QStringLiteral("color:%1;").arg(directionColour(direction).name());
}

} // namespace tickora::shell
