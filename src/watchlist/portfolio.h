#pragma once

#include "market/quote.h"
#include "watchlist/holdings.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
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
// the change label writes ("+12,300円", "-800円", "0円"); without the sign
// for a value ("1,234,500円").
QString yenText(qint64 cents);
QString signedYenText(qint64 cents);
// The gain against the cost in percent, as the change label writes a
// percent ("+5.54%"); "--" without a cost.
QString gainPctText(qint64 gainCents, qint64 costCents);
// Which way a sum points, for its colour.
market::Direction directionOf(qint64 cents);

// A held row's second line: "100株 評価損益 +12,300円（+5.54%）", or
// "100株" while the row has no price.
QString holdingLine(const Holding& holding, const std::optional<HoldingFigures>& figures);

// The panel's summary of every holding whose row has a price and whose
// last refresh did not fail; the others are left out and counted.
struct PortfolioSummary {
    qint64 valueCents = 0;
    qint64 costCents = 0;
    qint64 gainCents = 0;
    qint64 todayCents = 0;
    int counted = 0;
    int leftOut = 0;
};
PortfolioSummary summarize(const QMap<QString, Holding>& holdings,
                           const QHash<QString, market::QuoteReading>& readings,
                           const QSet<QString>& failed);
// "評価額 1,234,500円 ｜ 評価損益 +45,600円（+3.83%） ｜ 本日 +2,300円", then
// "（2社は株価を取得できず除外）" when some were left out; empty without
// holdings.
QString summaryText(const PortfolioSummary& summary);

} // namespace tickora::watchlist
