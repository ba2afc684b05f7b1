#pragma once

#include "core/json_reader.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QSettings;

namespace tickora::market {
struct IrItem;
}

namespace tickora::watchlist {

// The companies the user follows beside the one on show: up to 20 codes in
// the order they were added (or dragged into), kept under
// "watchlist/codes" as a JSON array of strings, in the same stored form
// as the feeds' seen and read IDs, and flushed on every change.
class Watchlist : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCompanies = 20;
    static inline const QString kKey = QStringLiteral("watchlist/codes");

    // Loads the stored list. Anything unreadable is an empty list; repeats
    // collapse onto the first; a longer list keeps its first 20.
    // `settings` is not owned and must outlive the list.
    explicit Watchlist(QSettings& settings, QObject* parent = nullptr);

    const QStringList& codes() const { return m_codes; }
    bool contains(const QString& code) const { return m_codes.contains(code); }
    // Whether an IR item is about a company on the list: its balloon is
    // marked and stays longer, and its card is marked in the centre.
    bool watches(const market::IrItem& item) const;
    bool isEmpty() const { return m_codes.isEmpty(); }

    enum class Added { Yes, AlreadyThere, Full };
    // Adds `code` at place `at` (out of range or -1: at the end).
    Added add(const QString& code, qsizetype at = -1);
    qsizetype indexOf(const QString& code) const;
    bool remove(const QString& code);
    // Replaces the whole list (an import): repeats collapse onto the first,
    // and only the first kMaxCompanies are kept.
    void setCodes(const QStringList& codes);
    // Puts the codes in `order` (the same codes, rearranged); anything else
    // is refused.
    bool reorder(const QStringList& order);

signals:
    void changed();

private:
    // The codes a stored text stands for, by the rules above.
    static QStringList codesFromText(const QString& text);
    void save();

    QSettings& m_settings;
    QStringList m_codes;
};

// Reads a stored JSON object of codes to objects, as the levels and the
// holdings are kept, leniently: `take` hears each member whose code is not
// empty and whose value is an object, and says whether it kept it; reading
// ends once Watchlist::kMaxCompanies were kept. Anything unreadable is
// nothing.
void readStoredCompanies(
    const QString& text,
    const std::function<bool(const QString& code, const core::Json& value)>& take);

} // namespace tickora::watchlist
