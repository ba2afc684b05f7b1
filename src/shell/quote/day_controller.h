#pragma once

#include <QObject>

class QSettings;

namespace tickora::market {
class DayHistory;
class QuoteSession;
} // namespace tickora::market

namespace tickora::shell {

class DayChart;
class WatchlistPanel;

// The day's prices where they are drawn: the chart of the company on show
// and the watchlist rows' sparklines, each brought up to date as a series
// changes or another day comes on show. The chart's open or folded state
// is the user's and is kept in the settings.
class DayController : public QObject {
    Q_OBJECT
public:
    // None is owned; all must outlive the controller.
    DayController(const market::DayHistory& days, const market::QuoteSession& quotes,
                  QSettings& settings, DayChart& chart, WatchlistPanel& rows,
                  QObject* parent = nullptr);

public slots:
    // The market opened, closed or went to lunch: the chart says "本日" or
    // the day's date, and so do the words for each row.
    void marketStateChanged();

private:
    void showChart();

    const market::DayHistory& m_days;
    const market::QuoteSession& m_quotes;
    DayChart& m_chart;
    WatchlistPanel& m_rows;
};

// Where the chart's state is kept: "folded" or "open" by the user's hand;
// none while the user has not chosen.
inline constexpr char kDayChartKey[] = "quote/day_chart";
inline constexpr char kDayChartFolded[] = "folded";
inline constexpr char kDayChartOpen[] = "open";

} // namespace tickora::shell
