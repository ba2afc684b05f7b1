#pragma once

#include "market/day_series.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QToolButton;

namespace tickora::shell {

// The day's prices of the company on show, under its quote: 9:00 to the
// last close on the x axis with the lunch break as a narrow gap, the
// previous close dotted, the day's high and low marked with their figures,
// the last price as a dot; hovering or pressing shows the time and price
// there. It says which day it shows outside the sessions ("12/16の値動き")
// and, when the day's line starts late, from when ("10:12から"); a past
// day's line that stops before the close says until when ("14:03まで",
// both: "10:12〜14:03").
//
// It folds to its toggle alone: by the user (the choice goes out through
// openToggled and is kept by the owner) or by the window for lack of room
// (the user's choice stays).
class DayChart : public QFrame {
    Q_OBJECT
public:
    explicit DayChart(QWidget* parent = nullptr);
    ~DayChart() override;

    // The series on show; `live` while its day's sessions run (today).
    void showSeries(const market::DaySeries& series, bool live);
    // No company on show.
    void clear();
    // What the accessible description says of a series (market::dayRangeText);
    // none: no description.
    using Describer = std::function<QString(const market::DaySeries& series, bool today)>;
    void setDescriber(Describer describer);

    // The user's choice: the plot shows (unless folded for room).
    bool isOpen() const;
    void setOpen(bool open);
    // Opened by the user's own hand (a click, or that click kept from an
    // earlier start): the window makes room for it rather than fold it.
    void setOpenByHand(bool byHand);
    bool isOpenByHand() const;
    // Folded by the window for lack of room, whatever the user chose.
    void setFoldedForRoom(bool folded);
    bool isFoldedForRoom() const;
    // The toggle, to sit where the window puts it (its own line costs room);
    // it has no parent until then.
    QToolButton* toggle() const;

    // What the chart shows in words: its title ("本日の値動き",
    // "12/16の値動き"), the line's span when it starts late or, on a past
    // day, stops early ("10:12から", "14:03まで", "10:12〜14:03"),
    // whether it has nothing to draw, the time and price under the pointer
    // ("10:12 2,356.5円"; empty when it is elsewhere) and those nearest to
    // a place in the chart.
    QString title() const;
    QString lateStartText() const;
    bool isEmpty() const;
    QString readout() const;
    QString readoutAt(const QPointF& pos) const;
    // Where the plot is, in the chart's coordinates.
    QRect plotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user opened or folded the chart.
    void openToggled(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showToggleState();
    // Whether the series on show has a line to draw (two points or more).
    bool hasLine() const;
    void describe();
    void hoverAt(const QPointF& pos);
    std::optional<int> pointAt(const QPointF& pos) const;
    QFont titleFont() const;
    QFont tickFont() const;
    int titleHeight() const;
    QRectF lineArea() const;

    QPointer<QToolButton> m_toggle; // the owner's child once placed
    std::optional<market::DaySeries> m_series;
    bool m_live = false;
    bool m_open = true;
    bool m_foldedForRoom = false;
    bool m_openByHand = false;
    std::optional<int> m_hover;       // the point under the pointer
    std::optional<QPointF> m_pointer; // where the pointer rests on the chart
    Describer m_describer;
};

} // namespace tickora::shell
