/*
 * Reduces a day's points to their lowest and highest price and words the result as one line of
 * text. The line gains the change from the previous price when that is known, and is empty for a
 * series without points.
 */
#include "market/day_series.h"

#include "core/number_format.h"

#include <algorithm>
#include <cmath>

namespace tickora::market {

std::optional<DayRange> dayRange(const DaySeries& series)
{
    if (series.points.isEmpty())
        return std::nullopt;
    DayRange range{series.points.first().price, series.points.first().price};
    for (const DayPoint& p : series.points) {
        range.low = std::min(range.low, p.price);
        range.high = std::max(range.high, p.price);
    }
    return range;
}

namespace {

// The change in percent with one decimal and its sign: "+0.8%", "-1.2%",
// "0.0%" (also where it rounds to zero).
QString changeText(double last, double prev)
{
    const double pct = (last - prev) / prev * 100.0;
    // Rounding to whole tenths comes before the choice of sign, so the two agree: 10004 against
    // 10000 is 0.04 percent, or 0.4 tenths, and gives "0.0%" without a plus.
    const double tenths = std::round(pct * 10.0);
    if (!std::isfinite(tenths))
        return {};
    if (tenths == 0)
        return QStringLiteral("0.0%");
    const QString digits = QString::number(std::abs(tenths) / 10.0, 'f', 1);
    return (tenths > 0 ? QStringLiteral("+") : QStringLiteral("-")) + digits + QLatin1Char('%');
}

} // namespace

QString dayRangeText(const DaySeries& series, bool today)
{
    const std::optional<DayRange> range = dayRange(series);
    if (!range)
        return {};
    const QString when =
        today ? QStringLiteral("本日")
              : QStringLiteral("%1/%2").arg(series.day.month()).arg(series.day.day());
    QString text = when + QLatin1Char(' ') + core::formatPrice(range->low) + QStringLiteral("〜") +
                   core::formatPrice(range->high) + QStringLiteral("円");
    // The check keeps changeText() from dividing by zero. Taking the last point is fine here
    // because an empty series has already returned.
    if (series.prev && *series.prev > 0) {
        const QString change = changeText(series.points.last().price, *series.prev);
        if (!change.isEmpty())
            text += QStringLiteral("、前日比 ") + change;
    }
    return text;
}

} // namespace tickora::market
