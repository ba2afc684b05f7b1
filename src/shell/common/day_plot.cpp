#include "shell/common/day_plot.h"

#include "market/exchange_calendar.h"

#include <QPainter>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace tickora::shell {

namespace {

int secondsOf(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 1000;
}

} // namespace

DayPlot::DayPlot(const market::DaySeries& series, const QRectF& area, qreal gap)
    : m_series(series), m_area(area), m_gap(gap)
{
    for (const market::Session& session : market::sessionsOn(series.day))
        m_sessions.append({secondsOf(session.open), secondsOf(session.close)});
    if (m_sessions.isEmpty()) // no trading day: the usual hours
        m_sessions = {{9 * 3600, 11 * 3600 + 1800}, {12 * 3600 + 1800, 15 * 3600 + 1800}};
    m_total = 0;
    for (const auto& [open, close] : m_sessions)
        m_total += close - open;
    m_total = std::max(m_total, 1);

    bool first = true;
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
    const int i = sessionOf(second);
    int offset = 0;
    for (int j = 0; j < i; ++j)
        offset += m_sessions[j].second - m_sessions[j].first;
    const auto [open, close] = m_sessions[i];
    offset += std::clamp(second, open, close) - open;
    const qreal width = std::max<qreal>(m_area.width() - m_gap * (m_sessions.size() - 1), 1);
    return m_area.left() + width * offset / m_total + m_gap * i;
}

qreal DayPlot::y(double price) const
{
    if (m_high <= m_low)
        return m_area.center().y();
    return m_area.bottom() - (price - m_low) / (m_high - m_low) * m_area.height();
}

int DayPlot::secondAt(qreal at) const
{
    const qreal width = std::max<qreal>(m_area.width() - m_gap * (m_sessions.size() - 1), 1);
    qreal left = m_area.left();
    for (int i = 0; i < m_sessions.size(); ++i) {
        const auto [open, close] = m_sessions[i];
        const qreal span = width * (close - open) / m_total;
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

QList<QPolygonF> DayPlot::pieces(qreal ratio) const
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
    for (const market::DayPoint& point : points) {
        const int in = sessionOf(point.second);
        const QPointF at(x(point.second), y(point.price));
        if (pieces.isEmpty() || !point.joined || in != session) {
            flush();
            pieces.append(QPolygonF());
            session = in;
        }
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
    return pieces;
}

void drawPieces(QPainter* painter, const QList<QPolygonF>& pieces, const QPen& pen)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen line = pen;
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    painter->setPen(line);
    painter->setBrush(Qt::NoBrush);
    for (const QPolygonF& piece : pieces) {
        if (piece.size() == 1)
            painter->drawPoint(piece.first());
        else
            painter->drawPolyline(piece);
    }
    painter->restore();
}

} // namespace tickora::shell
