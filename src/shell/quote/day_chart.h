#pragma once

#include "market/day_series.h"

#include <QFrame>

class QToolButton;

namespace tickora::shell {

// The day's prices of the company on show, under its quote: 9:00 to the
// last close on the x axis with the lunch break as a narrow gap, the
// previous close dotted, the day's high and low marked with their figures,
// the last price as a dot; hovering or pressing shows the time and price
// there. It says which day it shows outside the sessions ("12/16の値動き")
// and, when the day's line starts late, from when ("10:12から").
//
// It folds to its toggle alone: by the user (the choice goes out through
// openToggled and is kept by the owner) or by the window for lack of room
// (the user's choice stays).
class DayChart : public QFrame {
    Q_OBJECT
public:
    explicit DayChart(QWidget* parent = nullptr);

    // The series on show; `live` while its day's sessions run (today).
    void showSeries(const market::DaySeries& series, bool live);
    // No company on show.
    void clear();

    // The user's choice: the plot shows (unless folded for room).
    bool isOpen() const;
    void setOpen(bool open);
    // Folded by the window for lack of room, whatever the user chose.
    void setFoldedForRoom(bool folded);
    bool isFoldedForRoom() const;
    // The toggle, to sit where the window puts it (its own line costs room).
    QToolButton* toggle() const;

signals:
    // The user opened or folded the chart.
    void openToggled(bool open);
};

} // namespace tickora::shell
