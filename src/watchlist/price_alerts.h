#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class QSettings;

namespace tickora::watchlist {

// The price levels of one company: an upper and a lower level (either may
// be absent), each armed until the price reaches it and re-armed only once
// the price has gone back past it. A level set while the price was unknown
// is pending: the first price known afterwards arms it, or, when that price
// already stands at or past it, leaves it waiting for the price to come
// back, without announcing anything.
struct PriceLevels {
    std::optional<double> upper;
    std::optional<double> lower;
    bool upperArmed = true;
    bool lowerArmed = true;
    bool upperPending = false;
    bool lowerPending = false;

    bool operator==(const PriceLevels& o) const
    {
        return upper == o.upper && lower == o.lower && upperArmed == o.upperArmed &&
               lowerArmed == o.lowerArmed && upperPending == o.upperPending &&
               lowerPending == o.lowerPending;
    }
};

// A level the price has reached or crossed.
struct Crossing {
    QString code;
    double level = 0;
    double price = 0;
    bool upward = true; // the upper level (以上) or the lower one (以下)
};

// The user's price alerts, kept under "alerts/prices" as a JSON object of
// codes to {"upper", "lower", "upperArmed", "lowerArmed"}, flushed on every
// change, so a restart never announces the same crossing twice. A pending
// level is stored with its armed member null.
class PriceAlerts : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("alerts/prices");

    // Loads the stored alerts: anything unreadable is none; a level that is
    // not a number above zero is absent; an entry without levels is dropped.
    // `settings` is not owned and must outlive the alerts.
    explicit PriceAlerts(QSettings& settings, QObject* parent = nullptr);

    std::optional<PriceLevels> levelsOf(const QString& code) const;
    const QMap<QString, PriceLevels>& all() const { return m_levels; }

    // Sets the levels of `code` (both absent: removes them). A level that
    // is the same as before keeps its state; a new or changed one is armed
    // unless `currentPrice` already stands at or past it, and pending when
    // the price is unknown.
    void set(const QString& code, std::optional<double> upper, std::optional<double> lower,
             std::optional<double> currentPrice);
    void remove(const QString& code);
    // Puts back levels taken away, armed states and all (an undone removal).
    void restore(const QString& code, const PriceLevels& levels);

    // A new price of `code`: the levels it reaches or crosses, each at most
    // once per crossing; the armed states are stored when they change. Only
    // a finite price above zero is a price: services send 0 before the
    // first trade, and such a value changes nothing.
    QList<Crossing> observe(const QString& code, double price);

    static QMap<QString, PriceLevels> levelsFromText(const QString& text);
    static QString levelsText(const QMap<QString, PriceLevels>& levels);

signals:
    // The levels or their states changed (and were stored).
    void changed();

private:
    void save();

    QSettings& m_settings;
    QMap<QString, PriceLevels> m_levels;
};

// The levels PriceAlerts::set stores for `upper` and `lower` over the
// levels the company had (`before`, none for a new alert) at the price
// `currentPrice`: an unchanged level keeps its state, a new or changed one
// is armed unless the price already stands at or past it, and pending when
// the price is unknown.
PriceLevels settleLevels(const std::optional<PriceLevels>& before, std::optional<double> upper,
                         std::optional<double> lower, std::optional<double> currentPrice);

// What a level that is set but not armed (the price already stands at or
// past it) waits for, one sentence per level: "現在値 4,284円はすでに下限
// 4,300円以下のため、今は通知しません。株価がいったん4,300円を上回り、その後
// 4,300円以下になったときに通知します。". Empty when no level waits.
QString waitingText(const PriceLevels& levels, std::optional<double> currentPrice);

// A level typed by the user: a number above zero (the program's own number
// reading, grouping commas allowed), or nothing for an empty field.
struct LevelInput {
    bool ok = false;
    std::optional<double> value;
};
LevelInput readLevelInput(const QString& text);

// What a crossing's balloon says: "7203 トヨタ自動車 3,012（3,000 以上になりました）".
QString crossingText(const Crossing& crossing, const QString& name);

} // namespace tickora::watchlist
