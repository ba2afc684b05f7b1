/*
 * Converts the times and prices of one day to positions in a rectangle, and an x back to a time.
 * The constructor settles what the conversions share: the sessions, one scale in pixels a second,
 * each session's left edge and the price range. pieces() runs the points through these conversions
 * and thins them by pixel column into polylines, which drawPieces() strokes. The series is held by
 * reference, so it has to outlive the plot.
 */
#include "shell/common/day_plot.h"

#include "market/exchange_calendar.h"

#include <QPainter>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace tickora::shell {

namespace {

int secondsOf(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 1000;
}

} // namespace

namespace {

// The sessions of `day` in seconds of the day. Every row asks for the same
// day at every refresh, and the calendar works each day out afresh, so the
// last day's are kept (shared, not copied).
QList<std::pair<int, int>> sessionSeconds(QDate day)
{
    static QDate keptDay;
    static QList<std::pair<int, int>> kept;
    // The emptiness test covers the first call, when a null `day` would equal the still null
    // `keptDay`.
    if (kept.isEmpty() || day != keptDay) {
        kept.clear();
        for (const market::Session& session : market::sessionsOn(day))
            kept.append({secondsOf(session.open), secondsOf(session.close)});
        // 09:00 to 11:30 and 12:30 to 15:30. This also keeps the list from being empty, which
        // firstOpen(), lastClose() and the x conversions rely on.
        if (kept.isEmpty()) // no trading day: the usual hours
            kept = {{9 * 3600, 11 * 3600 + 1800}, {12 * 3600 + 1800, 15 * 3600 + 1800}};
        keptDay = day;
    }
    return kept;
}

} // namespace

DayPlot::DayPlot(const market::DaySeries& series, const QRectF& area, qreal gap,
                 std::optional<std::pair<double, double>> range)
    : m_series(series), m_area(area), m_gap(gap)
{
    m_sessions = sessionSeconds(series.day);
    m_total = 0;
    for (const auto& [open, close] : m_sessions)
        m_total += close - open;
    m_total = std::max(m_total, 1);
    // The gaps come off the width before it is shared out. With the usual hours (9000 s and 10800
    // s), a width of 208 and a gap of 10, 198 pixels over 19800 s give 0.01 pixel a second: the
    // morning takes 90 pixels and the afternoon starts at 100.
    const qreal width = std::max<qreal>(m_area.width() - m_gap * (m_sessions.size() - 1), 1);
    m_scale = width / m_total;
    qreal left = m_area.left();
    for (const auto& [open, close] : m_sessions) {
        m_sessionLeft.append(left);
        left += m_scale * (close - open) + m_gap;
    }

    if (range) {
        std::tie(m_low, m_high) = *range;
        return;
    }
    bool first = true;
    // The first price sets both ends, so the initial zeros don't count as prices. With no points
    // and no previous close both stay 0, and y() answers with the middle.
    const auto take = [&](double price) {
        m_low = first ? price : std::min(m_low, price);
        m_high = first ? price : std::max(m_high, price);
        first = false;
    };
    for (const market::DayPoint& point : series.points)
        take(point.price);
    if (series.prev)
        take(*series.prev);
}

// The index of the session a second is drawn in. A close belongs to the break after it, and an
// even distance goes to the later session: in the usual hours 11:59 falls to the morning and 12:00
// to the afternoon. Times before the first opening or after the last close get the first or last
// session.
int DayPlot::sessionOf(int second) const
{
    for (int i = 0; i < m_sessions.size(); ++i) {
        if (second < m_sessions[i].first) {
            if (i == 0)
                return 0;
            // In the break before it: the nearer end.
            return second - m_sessions[i - 1].second < m_sessions[i].first - second ? i - 1 : i;
        }
        if (second < m_sessions[i].second)
            return i;
    }
    return int(m_sessions.size()) - 1;
}

qreal DayPlot::x(int second) const
{
    return xIn(sessionOf(second), second);
}

qreal DayPlot::xIn(int session, int second) const
{
    const auto [open, close] = m_sessions[session];
    return m_sessionLeft[session] + m_scale * (std::clamp(second, open, close) - open);
}

qreal DayPlot::y(double price) const
{
    if (m_high <= m_low)
        return m_area.center().y();
    // Screen y grows downwards, so the lowest price sits on the bottom edge and the highest on the
    // top.
    return m_area.bottom() - (price - m_low) / (m_high - m_low) * m_area.height();
}

int DayPlot::secondAt(qreal at) const
{
    const qreal width = std::max<qreal>(m_area.width() - m_gap * (m_sessions.size() - 1), 1);
    qreal left = m_area.left();
    for (int i = 0; i < m_sessions.size(); ++i) {
        const auto [open, close] = m_sessions[i];
        const qreal span = width * (close - open) / m_total;
        // The last session takes everything to its right, where the clamp yields its close; so the
        // gap case below can count on a session `i + 1`. With 90 pixels of morning and a gap of
        // 10, x 45 is 10:15, and x 93 is nearer the morning's end and gives 11:30.
        if (at < left + span || i == m_sessions.size() - 1) {
            const qreal into = std::clamp<qreal>(at - left, 0, span);
            return open + int(std::lround(into / span * (close - open)));
        }
        if (at < left + span + m_gap) // in the gap: the nearer end
            return at - (left + span) < left + span + m_gap - at ? close : m_sessions[i + 1].first;
        left += span + m_gap;
    }
    return firstOpen();
}

std::optional<std::pair<qreal, qreal>> DayPlot::gapSpan() const
{
    if (m_sessions.size() < 2)
        return std::nullopt;
    // The second before the close lies in the first session whatever the break; the close itself
    // would be placed in the second if that opened at the same moment.
    return std::pair{x(m_sessions[0].second - 1) + 1, x(m_sessions[1].first)};
}

int DayPlot::firstOpen() const
{
    return m_sessions.first().first;
}

int DayPlot::lastClose() const
{
    return m_sessions.last().second;
}

QList<QPolygonF> DayPlot::pieces(qreal ratio, qsizetype from) const
{
    QList<QPolygonF> pieces;
    const QList<market::DayPoint>& points = m_series.points;
    int session = -1;
    // The points of the pixel column being gathered.
    int column = 0;
    QPointF low;
    QPointF high;
    int lowAt = 0; // which of the column's points each is, for their order
    int highAt = 0;
    int seen = 0;
    bool gathering = false;
    // Writes out the gathered column in the order its extremes came. For y values 50, 40, 60 the
    // highest point (40) came before the lowest (60), so the piece gets 40, then 60, and 50 is
    // dropped.
    const auto flush = [&] {
        if (!gathering)
            return;
        QPolygonF& piece = pieces.last();
        if (lowAt == highAt)
            piece << low;
        else if (lowAt < highAt)
            piece << low << high;
        else
            piece << high << low;
        gathering = false;
    };
    for (qsizetype i = std::max<qsizetype>(from, 0); i < points.size(); ++i) {
        const market::DayPoint& point = points[i];
        const int in = sessionOf(point.second);
        const QPointF at(xIn(in, point.second), y(point.price));
        if (pieces.isEmpty() || (i > from && (!point.joined || in != session))) {
            // The column so far belongs to the piece before, and flush() writes to the last piece,
            // so it has to run before the new one is appended.
            flush();
            pieces.append(QPolygonF());
            session = in;
        }
        // Columns are counted in device pixels: at a ratio of 2, x 10.3 and 10.6 fall in columns
        // 20 and 21 and are both kept.
        const int pixel = int(std::floor(at.x() * ratio));
        if (gathering && pixel == column) {
            ++seen;
            if (at.y() > low.y()) // lower on screen: a lower price
                low = at, lowAt = seen;
            if (at.y() < high.y())
                high = at, highAt = seen;
            continue;
        }
        flush();
        column = pixel;
        low = high = at;
        lowAt = highAt = seen = 0;
        gathering = true;
    }
    flush();
    if (from > 0 && !pieces.isEmpty() && pieces.first().size() == 1)
        pieces.removeFirst(); // the point drawn already, alone
    return pieces;
}

void drawPieces(QPainter* painter, const QList<QPolygonF>& pieces, const QPen& pen)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen line = pen;
    // Round caps and joins would cost their arcs at every point, for
    // nothing at this width.
    line.setCapStyle(Qt::FlatCap);
    line.setJoinStyle(Qt::BevelJoin);
    painter->setPen(line);
    painter->setBrush(Qt::NoBrush);
    for (const QPolygonF& piece : pieces) {
        // A polyline needs two points to show anything, so a lone point becomes a filled dot 1.2
        // pen widths across. Pen and brush are then put back for the next piece.
        if (piece.size() == 1) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(line.color());
            painter->drawEllipse(piece.first(), line.widthF() * 0.6, line.widthF() * 0.6);
            painter->setPen(line);
            painter->setBrush(Qt::NoBrush);
        } else {
            painter->drawPolyline(piece);
        }
    }
    painter->restore();
}

} // namespace tickora::shell
