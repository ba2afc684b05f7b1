#pragma once

#include "market/day_series.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QVarLengthArray>
#include <optional>

class QPainter;

namespace tickora::shell {

// Where a day's prices go in a rectangle, for the watchlist's sparklines
// and the day chart alike: the x axis runs from the first opening to the
// last close of the series' day (its sessions), the lunch break a narrow
// gap of `gap` pixels; the y axis covers the points and the previous close
// (a flat day in the middle). A point outside the sessions sits at the
// nearest end of one.
class DayPlot {
public:
    // `range`: the lowest and highest of the points and the previous close,
    // when the caller knows them already.
    DayPlot(const market::DaySeries& series, const QRectF& area, qreal gap,
            std::optional<std::pair<double, double>> range = std::nullopt);

    // The x of a time of day (seconds since the Tokyo midnight).
    qreal x(int second) const;
    qreal y(double price) const;
    // The time of day at an x (the nearest end of a session in the gap).
    int secondAt(qreal x) const;
    const QRectF& area() const { return m_area; }
    // The lunch break's gap on the x axis, if the day has one.
    std::optional<std::pair<qreal, qreal>> gapSpan() const;
    // The first opening and the last close, in seconds.
    int firstOpen() const;
    int lastClose() const;
    int sessionCount() const { return int(m_sessions.size()); }
    // Where the session `i` opens and closes, in seconds.
    std::pair<int, int> session(int i) const { return m_sessions.at(i); }

    // The lines to draw, one per joined piece (a point whose `joined` is
    // false, or the first after the lunch break, starts a new one), at most
    // about two points per pixel column (of the device's pixels, `ratio` to
    // one of the plot's): the lowest and the highest of the points that fall
    // in it, in their order. A piece of one point is one point long.
    // From `from` on: the lines that join the points from there, to draw
    // over a picture of those before (the point at `from` alone is left
    // out, being drawn already).
    QList<QPolygonF> pieces(qreal ratio = 1, qsizetype from = 0) const;

    double low() const { return m_low; }
    double high() const { return m_high; }

private:
    int sessionOf(int second) const;
    qreal xIn(int session, int second) const;

    const market::DaySeries& m_series;
    QRectF m_area;
    qreal m_gap;
    QList<std::pair<int, int>> m_sessions;   // open, close
    int m_total = 1;                         // seconds of all sessions
    qreal m_scale = 1;                       // pixels a second
    QVarLengthArray<qreal, 2> m_sessionLeft; // where each session starts
    double m_low = 0;
    double m_high = 0;
};

// Draws the pieces with `pen` (antialiased, round joins), single points as
// dots of the pen's width.
void drawPieces(QPainter* painter, const QList<QPolygonF>& pieces, const QPen& pen);

} // namespace tickora::shell
