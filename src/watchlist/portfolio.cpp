/*
 * Values holdings at quoted prices and words the results for the rows and the summary. Amounts
 * stay integers in hundredths of a yen through holdingFigures() and the sums of summarize(), and
 * are rounded to whole yen only when a text or a direction is made, so rounding does not add up
 * over the rows. summaryFields() and summaryNotes() then read the counters of one PortfolioSummary
 * to decide whether the sums may be shown and what to say beside them.
 */
#include "watchlist/portfolio.h"

#include "core/number_format.h"

#include <cmath>

namespace tickora::watchlist {

namespace {

// A price or a change in hundredths of a yen; quotes carry at most a few
// decimals, so this rounding never shows up as a yen.
std::optional<qint64> cents(std::optional<double> yen)
{
    // llround() has no defined result for NaN, infinity or values past its range, so these count
    // as no price. 2358.5 gives 235850.
    if (!yen || !std::isfinite(*yen) || std::fabs(*yen) > 1e12)
        return std::nullopt;
    return std::llround(*yen * 100);
}

qint64 wholeYen(qint64 cents)
{
    // Integer division cuts toward zero, so a negative amount is negated before the 50 is added:
    // 150 gives 2, -150 gives -2 and -49 gives 0.
    return cents >= 0 ? (cents + 50) / 100 : -((-cents + 50) / 100);
}

// A whole number with "," every three digits, as formatPrice writes one;
// written here for integers (every held row formats three of them at
// every refresh).
QString grouped(qint64 value)
{
    char digits[32];
    int length = 0;
    // The unsigned subtraction also gives the magnitude of the smallest qint64, whose signed
    // negation would overflow.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        // Digits are collected from the right and every fourth place takes a comma: 1234567 fills
        // the buffer as "765,432,1", which is read backwards below.
        if (length % 4 == 3)
            digits[length++] = ',';
        digits[length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    QString text;
    text.reserve(length + 1);
    if (value < 0)
        text += u'-';
    while (length > 0)
        text += QLatin1Char(digits[--length]);
    return text;
}

// Money in whole yen, rounded half away from zero, grouped, without a
// sign: a value ("1,234,500円").
QString yenText(qint64 cents)
{
    return grouped(wholeYen(cents)) + u'円';
}

// The gain against the cost in percent, as the change label writes a
// percent ("+5.54%"), or the no-value mark without a cost.
QString gainPctText(qint64 gainCents, qint64 costCents)
{
    if (costCents <= 0)
        return core::kNoValue;
    return core::formatPct(double(gainCents) / double(costCents) * 100);
}

} // namespace

std::optional<HoldingFigures> holdingFigures(const Holding& holding,
                                             const market::QuoteReading& reading)
{
    const auto price = cents(reading.price);
    if (!price)
        return std::nullopt;
    HoldingFigures f;
    f.valueCents = holding.shares * *price;
    f.costCents = holding.shares * holding.costCents;
    f.gainCents = f.valueCents - f.costCents;
    // A quote with a price but no change still yields figures, with todayCents left empty.
    if (const auto change = cents(reading.change))
        f.todayCents = holding.shares * *change;
    return f;
}

QString signedYenText(qint64 cents)
{
    const qint64 yen = wholeYen(cents);
    return (yen > 0 ? QStringLiteral("+") : QString()) + grouped(yen) + u'円';
}

market::Direction directionOf(qint64 cents)
{
    // Rounded first so that the colour agrees with signedYenText(): a gain of 49 hundredths reads
    // "0円" and is flat.
    const qint64 yen = wholeYen(cents);
    return yen > 0   ? market::Direction::Rise
           : yen < 0 ? market::Direction::Fall
                     : market::Direction::Flat;
}

QString currentPriceText(std::optional<double> price)
{
    return QStringLiteral("現在値 ") + (price ? core::formatPrice(*price) + u'円' : core::kNoValue);
}

HeldLine heldLine(const Holding& holding, const std::optional<HoldingFigures>& figures)
{
    HeldLine line{grouped(holding.shares) + u'株'};
    if (figures) {
        line.text += QStringLiteral(" 評価損益 ") + signedYenText(figures->gainCents) + u'（' +
                     gainPctText(figures->gainCents, figures->costCents) + u'）';
        line.direction = directionOf(figures->gainCents);
    }
    return line;
}

PortfolioSummary summarize(const QMap<QString, Holding>& holdings,
                           const QHash<QString, market::QuoteReading>& readings,
                           const QSet<QString>& failed)
{
    PortfolioSummary summary;
    for (auto it = holdings.cbegin(); it != holdings.cend(); ++it) {
        const auto reading = readings.constFind(it.key());
        const bool hasFailed = failed.contains(it.key());
        // With neither a reading nor a failure the row is still waited for. A failed row without a
        // reading, or a reading without a price, ends up in unpriced below.
        if (reading == readings.cend() && !hasFailed) {
            ++summary.waiting;
            continue;
        }
        const auto figures =
            reading == readings.cend() ? std::nullopt : holdingFigures(*it, *reading);
        if (!figures) {
            ++summary.unpriced;
            continue;
        }
        ++(hasFailed ? summary.earlier : summary.current);
        summary.valueCents += figures->valueCents;
        summary.costCents += figures->costCents;
        summary.gainCents += figures->gainCents;
        // value_or(0) starts the sum at the first row that has a change, so a missing change is
        // not mistaken for a change of 0.
        if (figures->todayCents)
            summary.todayCents = summary.todayCents.value_or(0) + *figures->todayCents;
    }
    return summary;
}

QStringList summaryFields(const PortfolioSummary& summary)
{
    if (summary.counted() + summary.unpriced + summary.waiting == 0)
        return {};
    // One waiting row blanks all three fields, because a sum over part of the rows would look like
    // the total.
    if (summary.counted() == 0 || summary.waiting > 0)
        return {QStringLiteral("評価額 ") + core::kNoValue,
                QStringLiteral("評価損益 ") + core::kNoValue,
                QStringLiteral("本日 ") + core::kNoValue};
    return {QStringLiteral("評価額 ") + yenText(summary.valueCents),
            QStringLiteral("評価損益 ") + signedYenText(summary.gainCents) + u'（' +
                gainPctText(summary.gainCents, summary.costCents) + u'）',
            QStringLiteral("本日 ") +
                (summary.todayCents ? signedYenText(*summary.todayCents) : core::kNoValue)};
}

QStringList summaryNotes(const PortfolioSummary& summary)
{
    if (summary.waiting > 0)
        return {};
    QStringList notes;
    if (summary.earlier > 0)
        notes << QStringLiteral("（%1社は前回の株価）").arg(summary.earlier);
    if (summary.unpriced > 0)
        notes << QStringLiteral("（%1社は株価なし）").arg(summary.unpriced);
    return notes;
}

} // namespace tickora::watchlist
