#pragma once

#include "market/day_series.h"
#include "market/quote.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class QTimer;

namespace tickora::market {

// The prices of the day, from the widget's own quote replies: every
// successful reply during a trading session adds a point (the Tokyo time
// of receipt, the price) to its company's series, and so does the first
// reply for each company to the refresh right after a close, stamped at
// the close. Any other reply outside a session adds nothing; a failed or
// price-less reply adds nothing. A reply less than half an interval, or
// less than 15 s, after a company's last point replaces that point. Two
// points are joined when they are in the same session and no more than 2.5
// intervals, or a minute, apart.
//
// The series of the trading day are kept in a folder (one small file per
// day, read leniently; days before the last five trading days removed),
// written at most once a minute and by save(), so a restart shows the
// day's earlier points again. Nothing is read before load().
class DayHistory : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // How long after a close its refresh's replies are taken, in seconds.
    static constexpr int kCloseReplySeconds = 120;

    // `folder` is where the days' files go (made when first written);
    // `clock` gives the time in UTC (the system clock when empty).
    DayHistory(QString folder, Clock clock = {}, QObject* parent = nullptr);
    ~DayHistory() override;

    // The refresh interval the points come at, in seconds (0: off).
    void setIntervalSeconds(int seconds);

    // Reads the stored series of the day on show (once; later calls do
    // nothing) and removes the days too old to keep.
    void load();
    // Writes the day's series now if anything changed since the last write.
    void save();

    // The day whose series are on show: today from its first opening on,
    // else the last trading day before.
    QDate shownDay() const;
    // Whether that is today, while the day's sessions run (open or at
    // lunch).
    bool isLive() const;
    // A company's series of the day on show; null when it has none.
    const DaySeries* series(const QString& code) const;

public slots:
    // A company's quote reply, as received now.
    void record(const QString& code, const tickora::market::QuoteReading& reading);
    // A refresh is being sent (each interval, and right after a close).
    void refreshDue();
    // Looks at the clock: a new day on show is taken in (at an opening,
    // after midnight).
    void recheck();

signals:
    // A company's series of the day on show changed.
    void seriesChanged(const QString& code);
    // Another day is on show, or the stored one was read: every series may
    // have changed.
    void dayChanged();

private:
    QDateTime now() const;
    QDate shownDayAt(const QDateTime& instant) const;
    int mergeSeconds() const;
    int joinSeconds() const;
    // Takes in a change of the day on show; true when it changed.
    bool updateDay(const QDateTime& instant);
    void changed(const QString& code);
    void add(const QString& code, int second, int session, double price,
             std::optional<double> prev);
    void writeNow();

    QString m_folder;
    Clock m_clock;
    int m_intervalSeconds = 0;
    bool m_loaded = false;
    bool m_dirty = false;
    QDate m_shown;
    QHash<QString, DaySeries> m_series;
    QTimer* m_saveTimer = nullptr;
    // The close whose refresh's replies are taken: its day, its second,
    // its session, and the companies that had theirs.
    QDate m_closeDay;
    int m_closeSecond = -1;
    int m_closeSession = -1;
    QSet<QString> m_closeTaken;
};

} // namespace tickora::market
