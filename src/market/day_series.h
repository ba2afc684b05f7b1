#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tickora::market {

// One price the widget received, at its Tokyo time of day.
struct DayPoint {
    int second = 0; // since the Tokyo midnight that starts the day
    double price = 0;
    // Drawn joined to the point before it; false where a gap comes before
    // it (the widget was not running, replies failed, or a new session).
    bool joined = true;
    bool operator==(const DayPoint& other) const
    {
        return second == other.second && price == other.price && joined == other.joined;
    }
};

// One company's prices over one trading day, as its quote replies gave
// them: nothing interpolated, oldest first, at least 15 s apart.
struct DaySeries {
    QDate day;                  // the trading day, in Tokyo
    std::optional<double> prev; // the previous close, from the newest reply giving one
    QList<DayPoint> points;
};

// The day's lowest and highest price; none without a point.
struct DayRange {
    double low = 0;
    double high = 0;
};
std::optional<DayRange> dayRange(const DaySeries& series);

// The day in words, for the accessible descriptions of a row and the day
// chart: "本日 2,810〜2,872円、前日比 +0.8%" (`today`), else with the date
// ("12/16 2,810〜2,872円、前日比 +0.8%"); without a previous close the
// change is left out; without a point, empty.
QString dayRangeText(const DaySeries& series, bool today);

} // namespace tickora::market
