#pragma once

#include "alerts/centre_cards.h"
#include "market/quote.h"

#include <QColor>
#include <QString>

namespace tickora::shell {

// Style sheet of the main window: the rounded white card with its navy
// header, the grey price and vote panels and the coloured buttons.
QString mainWindowStyleSheet();

// Style sheet of the program's small form dialogs (price alert, holdings,
// import): white, the fields and buttons of the window, no stock icons.
QString dialogStyleSheet();

// Style sheet of the edge tab: a navy button rounded on its left side.
QString edgeTabStyleSheet();

// Style sheet of the two centres, set on the dialog: heading, subtitle,
// the one-line notes (grey, red with the property failure=true) and the
// rows of a card, the meta line coloured by its property priority.
QString centreStyleSheet();

// The search suggestions under the search field: a white list in a thin
// grey border, the line under the pointer grey, the selected one light blue.
inline const QString kSuggestionPopupStyle = QStringLiteral(
    "QFrame#suggestions{background:white;border:1px solid #ccd4e0;}"
    "QListWidget#suggestionList{background:white;border:0;outline:0;}"
    "QListWidget#suggestionList::item{padding:5px 9px;border:0;background:white;color:#14213d;}"
    "QListWidget#suggestionList::item:hover{background:#f6f8fb;}"
    "QListWidget#suggestionList::item:selected{background:#e8f0fc;color:#14213d;}");

// The colour of a card's meta line: red for high, amber for normal, blue
// for low priority.
QString cardMetaColour(alerts::Priority priority);

// The colours that carry a meaning, the same in every widget: a rise is
// red and a fall blue (as Japanese quotes have them), flat or unknown a
// dark grey; muted captions, body ink, a figure that is out of date, and
// the amber of the star and of an alert.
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

// The colour of a price move, and the change label's style in it.
QColor directionColour(market::Direction direction);
QString changeStyle(market::Direction direction);

} // namespace tickora::shell
