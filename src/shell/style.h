#pragma once

#include "alerts/centre_cards.h"
#include "market/quote.h"

#include <QString>

namespace tickora::shell {

// Style sheet of the main window: the rounded white card with its navy
// header, the grey price and vote panels and the coloured buttons.
QString mainWindowStyleSheet();

// Style sheet of the edge tab: a navy button rounded on its left side.
QString edgeTabStyleSheet();

// Style sheet of the two centres, set on the dialog: heading, subtitle,
// the one-line notes (grey, red with the property failure=true) and the
// rows of a card, the meta line coloured by its property priority.
QString centreStyleSheet();

// Rules for what the window shows beyond its original widgets: the grey
// mark of a failed quote refresh and the market's state on the update line,
// the watchlist star, and the watchlist's frame and rows. They ride on the
// window's one sheet, after its own rules: a sheet per widget would cost a
// style computation of its own at start-up.
inline const QString kAdditionsStyleSheet = QStringLiteral(
    "QLabel#refreshFailure{color:#98a2b3;font-size:11px;}"
    "QLabel#market_state{color:#475467;font-size:11px;font-weight:700;}"
    "QPushButton#watch_button{border:0;background:transparent;color:#f5b301;font-size:17px;"
    "font-weight:900;}"
    "QPushButton#watch_button:disabled{color:#d0d5dd;}"
    "QFrame#watchlist{background:#f8fafc;border:1px solid #edf0f4;border-radius:10px;}"
    "QLabel#watchlistTitle{color:#344054;font-weight:800;}"
    "QListWidget#watchlistRows{background:transparent;border:0;}");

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

// The change label's style: red for a rise, blue for a fall, grey when
// flat or unknown.
QString changeStyle(market::Direction direction);

} // namespace tickora::shell
