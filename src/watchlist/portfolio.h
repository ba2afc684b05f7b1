#pragma once

#include "market/quote.h"
#include "watchlist/holdings.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tickora::watchlist {

// What a holding is worth at a quote, in hundredths of a yen, computed
// exactly from the shares, the cost and the price (taken to the hundredth
// of a yen).
struct HoldingFigures {
    qint64 valueCents = 0;            // shares × price
    qint64 costCents = 0;             // shares × average acquisition price
    qint64 gainCents = 0;             // value − cost
    std::optional<qint64> todayCents; // shares × the change against the previous close
};
// Nothing without a price.
std::optional<HoldingFigures> holdingFigures(const Holding& holding,
                                             const market::QuoteReading& reading);

// Money in whole yen, rounded half away from zero, grouped, with the sign
// the change label writes ("+12,300円", "-800円", "0円").
QString signedYenText(qint64 cents);
// Which way a sum points, for its colour.
market::Direction directionOf(qint64 cents);

// A row's latest price as the dialogs about the row write it:
// "現在値 2,358円", or "現在値 --" while it has none.
QString currentPriceText(std::optional<double> price);

// A held row's second line, "100株 評価損益 +12,300円（+5.54%）" or "100株"
// while the row has no price, with the colour it takes: the gain's
// direction, flat without a price.
struct HeldLine {
    QString text;
    market::Direction direction = market::Direction::Flat;
};
HeldLine heldLine(const Holding& holding, const std::optional<HoldingFigures>& figures);

// The panel's summary of the held rows. A row counts at its price, and a
// row whose last refresh failed at the price (and change) it had before;
// a row that has never had a price is left out; a row not answered yet
// (just after start, just imported) is waited for, not taken as failed.
struct PortfolioSummary {
    qint64 valueCents = 0;
    qint64 costCents = 0;
    qint64 gainCents = 0;
    std::optional<qint64> todayCents; // none when no counted row has a change
    int current = 0;                  // counted at the price of its last refresh
    int earlier = 0;                  // counted at its price before a failed refresh
    int unpriced = 0;                 // never priced: left out
    int waiting = 0;                  // not answered yet

    int counted() const { return current + earlier; }
};
PortfolioSummary summarize(const QMap<QString, Holding>& holdings,
                           const QHash<QString, market::QuoteReading>& readings,
                           const QSet<QString>& failed);
// The summary's fields, each one shown whole: "評価額 1,234,500円",
// "評価損益 +45,600円（+3.83%）", "本日 +2,300円". Each reads "--"
// ("評価額 --") while no held row has a price, and while some row is still
// waited for; none without holdings.
QStringList summaryFields(const PortfolioSummary& summary);
// What the sums do not say: "（2社は前回の株価）" for rows counted at an
// earlier price, "（1社は株価なし）" for rows left out; none while a row
// is waited for.
QStringList summaryNotes(const PortfolioSummary& summary);

} // namespace tickora::watchlist
