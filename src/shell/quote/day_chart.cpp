/*
 * Draws one day's prices as a line chart that can be folded away, with a readout for the point
 * nearest the pointer. showSeries() and clear() replace the data, then refresh the spoken
 * description, the toggle and the painting. Whether the chart shows depends on three things at
 * once: open, not folded for room, and at least two points; showToggleState() works that out after
 * each change. Painting and pointer lookup each build a DayPlot from the same area and gap, so the
 * ring lands on the point the pointer picked.
 */
#include "shell/quote/day_chart.h"

#include "core/number_format.h"
#include "shell/common/day_plot.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tickora::shell {

namespace {

const QString kAccessibleName = QStringLiteral("値動きのグラフ");
constexpr int kPlotHeight = 80;
constexpr int kMargin = 4; // left and right of the plot
constexpr qreal kLunchGap = 6;
constexpr int kLateStart = 120; // seconds after the first opening

QFont sized(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Cuts off the seconds: 34259 is 9:30:59 and gives "9:30".
QString timeText(int second)
{
    return QTime::fromMSecsSinceStartOfDay(second * 1000).toString(QStringLiteral("H:mm"));
}

// The look's colours (the widget's own palette() is Qt's).
const Palette& lookColours()
{
    return palette();
}

} // namespace

// The toggle starts without a parent and is handed out by toggle() for placing elsewhere; until it
// has a parent, the destructor here is what deletes it.
DayChart::DayChart(QWidget* parent) : QFrame(parent), m_toggle(new QToolButton)
{
    setObjectName(QStringLiteral("dayChart"));
    // Without tracking, move events come only while a button is held, and the readout would not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessible(this, kAccessibleName, QString());

    m_toggle->setObjectName(QStringLiteral("dayChartToggle"));
    m_toggle->setCheckable(true);
    m_toggle->setChecked(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    setAccessible(m_toggle, kAccessibleName, QStringLiteral("その日の値動きのグラフを開閉します"));
    // clicked comes from the user or from click(), not from setChecked(), so showToggleState() can
    // set the check mark without running this again.
    connect(m_toggle, &QToolButton::clicked, this, [this](bool checked) {
        // Opened by hand where it was folded for room: the user's wish
        // comes first, and the window makes room.
        if (checked)
            m_foldedForRoom = false;
        m_openByHand = checked;
        setOpen(checked);
        emit openToggled(checked);
    });
    showToggleState();
}

DayChart::~DayChart()
{
    // The pointer is null if a parent has already destroyed the toggle; a toggle that has a parent
    // is left to that parent.
    if (m_toggle && !m_toggle->parent()) // never placed
        delete m_toggle;
}

void DayChart::showSeries(const market::DaySeries& series, bool live)
{
    m_series = series;
    m_live = live;
    // m_hover is an index into the old points and may lie past the end of the new ones, so it goes
    // before anything reads it.
    m_hover.reset();
    // A refresh while the pointer rests on the chart keeps the readout
    // where the pointer is, not gone until it moves.
    if (m_pointer)
        hoverAt(*m_pointer);
    describe();
    showToggleState();
    update();
}

// m_pointer stays, so a later showSeries() can find the point under it again unless the pointer
// has left meanwhile.
void DayChart::clear()
{
    m_series.reset();
    m_hover.reset();
    describe();
    showToggleState();
    update();
}

bool DayChart::hasLine() const
{
    return m_series && m_series->points.size() >= 2;
}

void DayChart::setDescriber(Describer describer)
{
    m_describer = std::move(describer);
    describe();
}

bool DayChart::isOpen() const
{
    return m_open;
}

void DayChart::setOpen(bool open)
{
    m_open = open;
    showToggleState();
}

void DayChart::setOpenByHand(bool byHand)
{
    m_openByHand = byHand;
}

bool DayChart::isOpenByHand() const
{
    // setOpen(false) leaves m_openByHand as it was, so both flags are needed for the answer.
    return m_open && m_openByHand;
}

// Folding leaves m_open alone, so unfolding brings back the open or closed state from before.
void DayChart::setFoldedForRoom(bool folded)
{
    m_foldedForRoom = folded;
    showToggleState();
}

bool DayChart::isFoldedForRoom() const
{
    return m_foldedForRoom;
}

QToolButton* DayChart::toggle() const
{
    return m_toggle.data();
}

void DayChart::showToggleState()
{
    // Nothing to draw (no company, or fewer than two points of the day):
    // neither the chart nor its toggle shows, rather than an empty frame.
    const bool shown = m_open && !m_foldedForRoom;
    // While folded for room the mark is off though m_open may be true, so the next click reports
    // checked and opens the chart.
    m_toggle->setChecked(shown);
    m_toggle->setText(shown ? QStringLiteral("グラフ ▾") : QStringLiteral("グラフ ▸"));
    m_toggle->setToolTip(
        m_foldedForRoom
            ? QStringLiteral("画面に余裕がないため、たたんでいます（クリックで開きます）")
        : m_open ? QStringLiteral("値動きのグラフをたたむ")
                 : QStringLiteral("値動きのグラフを開く"));
    // A toggle not yet placed would show as a window of its own.
    if (m_toggle->parent())
        m_toggle->setVisible(hasLine());
    setVisible(shown && hasLine());
}

void DayChart::describe()
{
    // Runs the describer only when both it and a series are there; otherwise the description is
    // emptied, so no old day is read out.
    setAccessibleDescription(m_series && m_describer ? m_describer(*m_series, m_live) : QString());
}

QString DayChart::title() const
{
    if (!m_series)
        return QString();
    // An undated series counts as today's. A past 5 March gives "3/5の値動き".
    if (m_live || !m_series->day.isValid())
        return QStringLiteral("本日の値動き");
    return m_series->day.toString(QStringLiteral("M/d")) + QStringLiteral("の値動き");
}

QString DayChart::lateStartText() const
{
    if (!m_series || m_series->points.isEmpty())
        return QString();
    // Only the session times are asked of this plot, so an empty rectangle will do.
    const DayPlot plot(*m_series, QRectF(), kLunchGap);
    const int first = m_series->points.first().second;
    const int last = m_series->points.last().second;
    // With a first opening at 9:00, a first point at 9:02:00 is not late, while one at 9:02:01 is
    // and gives "9:02から".
    const bool late = first > plot.firstOpen() + kLateStart;
    // A past day whose line stops before its close (the widget was ended)
    // says so too, so its high and low are not taken for the whole day's.
    const bool early = !m_live && last < plot.lastClose() - kLateStart;
    if (late && early)
        return timeText(first) + u'〜' + timeText(last);
    if (late)
        return timeText(first) + QStringLiteral("から");
    if (early)
        return timeText(last) + QStringLiteral("まで");
    return QString();
}

bool DayChart::isEmpty() const
{
    return !m_series || m_series->points.isEmpty();
}

QString DayChart::readout() const
{
    if (!m_hover || isEmpty())
        return QString();
    // m_hover must be an index into the present points; showSeries() and clear() keep that so by
    // resetting it.
    const market::DayPoint& point = m_series->points.at(*m_hover);
    return timeText(point.second) + u' ' + core::formatPrice(point.price) + QStringLiteral("円");
}

QString DayChart::readoutAt(const QPointF& pos) const
{
    const std::optional<int> nearest = pointAt(pos);
    if (!nearest)
        return QString();
    const market::DayPoint& point = m_series->points.at(*nearest);
    return timeText(point.second) + u' ' + core::formatPrice(point.price) + QStringLiteral("円");
}

QFont DayChart::titleFont() const
{
    return sized(font(), 11, true);
}

QFont DayChart::tickFont() const
{
    return sized(font(), 10, false);
}

int DayChart::titleHeight() const
{
    return QFontMetrics(titleFont()).height();
}

QRect DayChart::plotRect() const
{
    const QRect inside = contentsRect();
    // Grows with large tick fonts: a 14 px line gives 70 and so 80, a 20 px line gives 100. It
    // does not depend on the widget's height, which lets sizeHint() use it.
    const int plot = std::max(kPlotHeight, 5 * QFontMetrics(tickFont()).height());
    return QRect(inside.left() + kMargin, inside.top() + titleHeight() + 2,
                 inside.width() - 2 * kMargin, plot);
}

QRectF DayChart::lineArea() const
{
    // Room above the high and under the low for their figures.
    const int figures = QFontMetrics(tickFont()).capHeight() + 5;
    // The high's figure sits 4 px above its point with 1 px of ground over it, hence the cap
    // height plus 5.
    return QRectF(plotRect()).adjusted(1, figures, -1, -figures);
}

// Compares x alone, so the height of the pointer does not matter, and a chart with points gives
// one however far away it is.
std::optional<int> DayChart::pointAt(const QPointF& pos) const
{
    if (isEmpty())
        return std::nullopt;
    const DayPlot plot(*m_series, lineArea(), kLunchGap);
    int best = 0;
    qreal distance = std::numeric_limits<qreal>::max();
    for (int i = 0; i < m_series->points.size(); ++i) {
        const qreal d = std::abs(plot.x(m_series->points[i].second) - pos.x());
        if (d < distance) { // the earlier of two at the same place
            distance = d;
            best = i;
        }
    }
    return best;
}

QSize DayChart::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Adds up what paintEvent() stacks: title line, 2 px, plot, tick line, 2 px. The Fixed size
    // policy makes layouts keep to this height.
    return QSize(300, margins.top() + titleHeight() + 2 + plotRect().height() +
                          QFontMetrics(tickFont()).height() + 2 + margins.bottom());
}

QSize DayChart::minimumSizeHint() const
{
    return QSize(200, sizeHint().height());
}

void DayChart::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Palette& colours = lookColours();
    const QRect inside = contentsRect();
    const QRect plotBox = plotRect();
    const QFont titleType = titleFont();
    const QFont tickType = tickFont();
    const QFontMetrics titleMetrics(titleType);
    const QFontMetrics tickMetrics(tickType);

    // The title line: which day, from when, and what the pointer is over.
    const QRect titleLine(inside.left() + kMargin, inside.top(), inside.width() - 2 * kMargin,
                          titleHeight());
    painter.setFont(titleType);
    painter.setPen(colours.ink);
    const QString heading = title();
    painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter, heading);
    int used = titleMetrics.horizontalAdvance(heading);
    const QString late = lateStartText();
    const QString shown = readout();
    const int shownWidth = titleMetrics.horizontalAdvance(shown);
    if (!late.isEmpty()) {
        painter.setFont(tickType);
        painter.setPen(colours.muted);
        const QRect lateBox = titleLine.adjusted(used + 6, 0, 0, 0);
        // The pointer's readout shares this line at the right and wins: with 200 px left and a
        // readout of 120, a late text of 70 is drawn (76 < 80), one of 75 is not.
        if (shown.isEmpty() ||
            tickMetrics.horizontalAdvance(late) + 6 < lateBox.width() - shownWidth)
            painter.drawText(lateBox, Qt::AlignLeft | Qt::AlignVCenter, late);
    }

    if (isEmpty()) {
        painter.setFont(tickType);
        painter.setPen(colours.muted);
        painter.drawText(plotBox, Qt::AlignCenter, QStringLiteral("まだ値動きがありません"));
        return;
    }

    // From here on there is a series with at least one point, which last() and the later steps
    // rely on.
    const market::DaySeries& series = *m_series;
    const QRectF area = lineArea();
    const DayPlot plot(series, area, kLunchGap);
    const double last = series.points.last().price;
    const QColor line = !series.prev          ? colours.flat
                        : last > *series.prev ? colours.rise
                        : last < *series.prev ? colours.fall
                                              : colours.flat;

    // The lunch break, faintly shaded.
    QColor faint = colours.muted;
    faint.setAlphaF(0.14f);
    if (const auto gap = plot.gapSpan())
        painter.fillRect(
            QRectF(gap->first, plotBox.top(), gap->second - gap->first, plotBox.height()), faint);
    // The plot's floor.
    faint.setAlphaF(0.35f);
    painter.setPen(QPen(faint, 1));
    painter.drawLine(QPointF(plotBox.left(), plotBox.bottom() + 0.5),
                     QPointF(plotBox.right() + 1, plotBox.bottom() + 0.5));

    if (series.prev) {
        QPen dotted(colours.muted, 1, Qt::DotLine);
        painter.setPen(dotted);
        // Half a pixel puts a 1 px pen in the middle of a pixel row: at scale 1, y 41.7 becomes
        // 41.5 and fills row 41 alone, where antialiasing would otherwise smear it over two.
        const qreal y = std::floor(plot.y(*series.prev)) + 0.5;
        painter.drawLine(QPointF(plotBox.left(), y), QPointF(plotBox.right() + 1, y));
    }

    drawPieces(&painter, plot.pieces(devicePixelRatioF()), QPen(line, 1.25));

    // The high and the low with their figures, above and under them, kept
    // inside the plot.
    painter.setFont(tickType);
    painter.setPen(colours.muted);
    // The strict comparison keeps the earliest of equal prices: 100, 105, 105 marks index 1 as the
    // high.
    const auto extreme = [&](bool high) {
        int at = 0;
        for (int i = 1; i < series.points.size(); ++i) {
            const double p = series.points[i].price;
            if (high ? p > series.points[at].price : p < series.points[at].price)
                at = i;
        }
        return at;
    };
    const int highAt = extreme(true);
    const int lowAt = extreme(false);
    QColor ground(themeColour(currentTheme(), QStringLiteral("surface")));
    ground.setAlphaF(0.85f);
    const auto mark = [&](int index, bool high) {
        const market::DayPoint& point = series.points[index];
        const QString text = core::formatPrice(point.price);
        const int width = tickMetrics.horizontalAdvance(text);
        const qreal x = plot.x(point.second);
        // Centred on the point, then pushed inside: with a plot from 4 to 304 and a 40 px figure,
        // x 10 gives 4 and x 300 gives 264. std::clamp needs the figure to be no wider than the
        // plot.
        const qreal left =
            std::clamp<qreal>(x - width / 2.0, plotBox.left(), plotBox.right() + 1 - width);
        const qreal y = plot.y(point.price);
        const qreal baseline = high ? y - 4 : y + 4 + tickMetrics.capHeight();
        // On the window's own ground, so the dotted close, the lunch band
        // or the pointer's guide under a figure never cut through it.
        const QRectF under(left - 1, baseline - tickMetrics.capHeight() - 1, width + 2,
                           tickMetrics.capHeight() + 3);
        painter.fillRect(under, ground);
        painter.setPen(colours.muted);
        painter.drawText(QPointF(left, baseline), text);
    };

    // The last price.
    const QPointF lastAt(plot.x(series.points.last().second), plot.y(last));
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    painter.drawEllipse(lastAt, 2.75, 2.75);

    // The time ticks: the first opening, the lunch break's ends, the last
    // close.
    painter.setFont(tickType);
    painter.setPen(colours.muted);
    const QRect ticks(plotBox.left(), plotBox.bottom() + 1, plotBox.width(), tickMetrics.height());
    painter.drawText(ticks, Qt::AlignLeft | Qt::AlignVCenter, timeText(plot.firstOpen()));
    painter.drawText(ticks, Qt::AlignRight | Qt::AlignVCenter, timeText(plot.lastClose()));
    if (plot.sessionCount() > 1) {
        const auto gap = *plot.gapSpan();
        const QString close = timeText(plot.session(0).second);
        const QString open = timeText(plot.session(1).first);
        const int closeWidth = tickMetrics.horizontalAdvance(close);
        const int openWidth = tickMetrics.horizontalAdvance(open);
        const int ends = tickMetrics.horizontalAdvance(timeText(plot.firstOpen())) + 4;
        // The two inner times are drawn together or not at all. The opening time's width plus 4 is
        // the room kept free for the outer label on either side.
        if (gap.first - closeWidth - 2 > ticks.left() + ends &&
            gap.second + 2 + openWidth < ticks.right() - ends) {
            painter.drawText(
                QRectF(gap.first - closeWidth - 2, ticks.top(), closeWidth, ticks.height()),
                Qt::AlignRight | Qt::AlignVCenter, close);
            painter.drawText(QRectF(gap.second + 2, ticks.top(), openWidth, ticks.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, open);
        }
    }

    // What the pointer is over: a ring on the point, its time and price at
    // the right of the title line.
    if (m_hover) {
        const market::DayPoint& point = series.points.at(*m_hover);
        const QPointF at(plot.x(point.second), plot.y(point.price));
        QColor guide = colours.muted;
        guide.setAlphaF(0.5f);
        painter.setPen(QPen(guide, 1));
        painter.drawLine(QPointF(std::floor(at.x()) + 0.5, plotBox.top()),
                         QPointF(std::floor(at.x()) + 0.5, plotBox.bottom()));
        painter.setPen(QPen(line, 1.25));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, 4, 4);
        painter.setFont(titleType);
        painter.setPen(colours.ink);
        painter.drawText(titleLine, Qt::AlignRight | Qt::AlignVCenter, shown);
    }

    // The high and the low last, over everything else in the plot.
    if (series.points.size() > 1 && series.points[highAt].price != series.points[lowAt].price) {
        // Skipped on a day at a single price, when both figures would be the same.
        painter.setFont(tickType);
        mark(highAt, true);
        mark(lowAt, false);
    }
}

void DayChart::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position());
    QFrame::mouseMoveEvent(event);
}

void DayChart::mousePressEvent(QMouseEvent* event)
{
    hoverAt(event->position());
    QFrame::mousePressEvent(event);
}

void DayChart::leaveEvent(QEvent* event)
{
    m_hover.reset();
    // With m_pointer kept, the next showSeries() would bring the readout back with no pointer
    // there.
    m_pointer.reset();
    update();
    QFrame::leaveEvent(event);
}

void DayChart::changeEvent(QEvent* event)
{
    // Colours and fonts are read at each painting, so a repaint picks up the new ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        update();
    QFrame::changeEvent(event);
}

void DayChart::hoverAt(const QPointF& pos)
{
    // Stored before the early return: the pointer may have moved though its nearest point has not
    // changed, and showSeries() looks up from here.
    m_pointer = pos;
    const std::optional<int> nearest = pointAt(pos);
    if (nearest == m_hover)
        return;
    m_hover = nearest;
    update();
}

} // namespace tickora::shell
