#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class QSettings;

namespace tickora::watchlist {

// What the user owns of one company: a whole number of shares above zero
// and the average acquisition price in yen, above zero with at most two
// decimals, kept exactly as hundredths of a yen (no binary rounding ever
// shows up as a yen off).
struct Holding {
    qint64 shares = 0;
    qint64 costCents = 0; // hundredths of a yen

    bool operator==(const Holding& o) const
    {
        return shares == o.shares && costCents == o.costCents;
    }
};

// The largest number of shares taken: more is no holding anybody has.
constexpr qint64 kMaxShares = 1'000'000'000;
// The largest average acquisition price taken, in yen.
constexpr qint64 kMaxCostYen = 100'000'000;

// A share count as typed or read from a file: ASCII or full-width digits,
// grouping commas allowed, a whole number from 1 to kMaxShares; anything
// else is nothing.
std::optional<qint64> readShares(const QString& text);
// An average acquisition price as typed or read from a file: a decimal
// numeral with at most two decimals (grouping commas, a trailing "円"
// allowed), above zero and at most kMaxCostYen; as hundredths of a yen.
std::optional<qint64> readCostCents(const QString& text);
// The same from a stored JSON number (its shortest spelling is read as a
// decimal numeral, so 2345.67 is 234567 exactly).
std::optional<qint64> costCentsFromDouble(double value);
// "2,345.67", "2,345.5" or "2,345": grouping commas, no trailing zeros.
QString costText(qint64 costCents);
// Hundredths of a yen as a plain decimal numeral: "2345.67", "2345.5", "2345".
QString centsNumeral(qint64 cents);

// The holdings, kept under "portfolio/holdings" as a JSON object of codes
// to {"shares": <integer>, "cost": <number>}, read leniently (anything
// unreadable is none; an entry that is not a holding is dropped) and
// flushed on every change.
class Holdings : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("portfolio/holdings");

    // `settings` is not owned and must outlive the holdings.
    explicit Holdings(QSettings& settings, QObject* parent = nullptr);

    std::optional<Holding> of(const QString& code) const;
    const QMap<QString, Holding>& all() const { return m_holdings; }

    void set(const QString& code, const Holding& holding);
    void remove(const QString& code);
    // Replaces every holding at once (an import), stored once.
    void replaceAll(const QMap<QString, Holding>& holdings);

    static QMap<QString, Holding> fromText(const QString& text);
    static QString toText(const QMap<QString, Holding>& holdings);

signals:
    void changed();

private:
    void save();

    QSettings& m_settings;
    QMap<QString, Holding> m_holdings;
};

} // namespace tickora::watchlist
