/*
 * Feeds one store of day series to two views, the company chart and the watchlist rows. The
 * constructor restores the chart's stored state, hands both views their text source, connects the
 * signals and draws once. Later changes reach the chart through showChart, which reads the current
 * code and series afresh, so neither is cached here.
 */
#include "shell/quote/day_controller.h"

#include "market/day_history.h"
#include "market/quote_session.h"
#include "shell/quote/day_chart.h"
#include "shell/watchlist/watchlist_panel.h"

#include <QSettings>

namespace tickora::shell {

DayController::DayController(const market::DayHistory& days, const market::QuoteSession& quotes,
                             QSettings& settings, DayChart& chart, WatchlistPanel& rows,
                             QObject* parent)
    : QObject(parent), m_days(days), m_quotes(quotes), m_chart(chart), m_rows(rows)
{
    // Open unless the user folded it; opened by the user's hand, it stays
    // so where the screen is short; anything else stored reads as open,
    // giving way for room.
    const QString stored = settings.value(QLatin1String(kDayChartKey)).toString();
    // Nothing stored gives open but not by hand; "folded" gives closed; "open" gives open and by
    // hand.
    m_chart.setOpen(stored != QLatin1String(kDayChartFolded));
    m_chart.setOpenByHand(stored == QLatin1String(kDayChartOpen));
    connect(&m_chart, &DayChart::openToggled, this, [&settings](bool open) {
        settings.setValue(QLatin1String(kDayChartKey),
                          QLatin1String(open ? kDayChartOpen : kDayChartFolded));
    });

    // The lambdas hold the store itself, not the constructor's parameter, so they stay valid after
    // it returns.
    rows.setDaySeries([&days](const QString& code) { return days.series(code); },
                      [&days](const QString& code) {
                          const market::DaySeries* series = days.series(code);
                          return series ? market::dayRangeText(*series, days.isLive()) : QString();
                      });
    m_chart.setDescriber(&market::dayRangeText);
    connect(&m_days, &market::DayHistory::seriesChanged, this, [this, &rows](const QString& code) {
        rows.daySeriesChanged(code);
        // Rows hear of each changed series, the chart only of its own; letter case is ignored, so
        // "130a" matches "130A".
        if (code.compare(m_quotes.code(), Qt::CaseInsensitive) == 0)
            showChart();
    });
    connect(&m_days, &market::DayHistory::dayChanged, this, [this, &rows] {
        rows.daySeriesChanged(QString());
        showChart();
    });
    connect(&m_quotes, &market::QuoteSession::companyChanged, this, &DayController::showChart);
    showChart();
}

void DayController::marketStateChanged()
{
    m_rows.daySeriesChanged(QString());
    showChart();
}

void DayController::showChart()
{
    const QString code = m_quotes.code();
    if (code.isEmpty()) {
        m_chart.clear();
        return;
    }
    const market::DaySeries* series = m_days.series(code);
    // Without a series the chart still gets the day, with no points to draw.
    m_chart.showSeries(series ? *series : market::DaySeries{m_days.shownDay(), {}, {}},
                       m_days.isLive());
}

} // namespace tickora::shell
