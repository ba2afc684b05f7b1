/*
 * Keeps an upper and a lower price level for each company code and reports when a new price
 * reaches one. The map is read from JSON text in the settings at construction, and every change to
 * it ends in save(), which writes the whole map back and emits changed(). Each level carries an
 * armed and a pending flag. settleLevels() decides them when a level is set, and observe() moves
 * them on with each price, so a level is announced once and again only after the price has come
 * back.
 */
#include "watchlist/price_alerts.h"

#include "core/json_reader.h"
#include "core/json_text.h"
#include "core/number_format.h"
#include "watchlist/watchlist.h"

#include <QSettings>
#include <QStringList>
#include <cmath>

namespace tickora::watchlist {

using core::Json;

namespace {

// Anything but a finite number above zero counts as no level, so one bad stored value costs only
// that level and not its partner.
std::optional<double> positiveLevel(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const auto number = core::readNumber(*value);
    if (!number || !std::isfinite(*number) || *number <= 0)
        return std::nullopt;
    return number;
}

// Only an explicit false disarms; a member that is null or of another type reads as armed.
bool flag(const Json& object, const char* name)
{
    const Json* value = core::member(object, name);
    return !(value && value->is_boolean() && !value->get<bool>());
}

bool pending(const Json& object, const char* name)
{
    const Json* value = core::member(object, name);
    return value && value->is_null();
}

// The state of one level after it was set: kept when the level is the same
// as before, else decided by the price when it is known.
void settle(std::optional<double> level, std::optional<double> before, bool beforeArmed,
            bool beforePending, bool upward, std::optional<double> price, bool& armed,
            bool& isPending)
{
    // Setting the same level again keeps its state. An upper level of 3000 already announced at
    // 3010 stays disarmed, so saving it unchanged does not announce it a second time.
    if (level && before && *level == *before) {
        armed = beforeArmed;
        isPending = beforePending;
        return;
    }
    // Without a price the side is unknown, so the level is pending. armed comes out true then, but
    // crosses() looks at pending first.
    isPending = level && !price;
    // A level the price already stands at or past waits for the price to
    // come back first, so setting it never announces at once.
    armed = !(level && price && (upward ? *price >= *level : *price <= *level));
}

// One level against a new price: a crossing when armed and reached; the
// state follows the price.
bool crosses(std::optional<double> level, double price, bool upward, bool& armed, bool& isPending)
{
    if (!level)
        return false;
    const bool atOrPast = upward ? price >= *level : price <= *level;
    // The first price after a pending level only decides its state. With an upper level of 3000, a
    // price of 3100 disarms it silently and 2900 arms it.
    if (isPending) {
        isPending = false;
        armed = !atOrPast;
        return false;
    }
    // Disarming here keeps a price that stays past the level from repeating. For an armed upper
    // level of 3000, the prices 2990, 3000, 3050, 2999, 3000 give crossings at the second and the
    // fifth.
    if (armed && atOrPast) {
        armed = false;
        return true;
    }
    if (!armed && !atOrPast)
        armed = true;
    return false;
}

} // namespace

PriceAlerts::PriceAlerts(QSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings),
      m_levels(levelsFromText(settings.value(kKey).toString()))
{
}

QMap<QString, PriceLevels> PriceAlerts::levelsFromText(const QString& text)
{
    QMap<QString, PriceLevels> out;
    readStoredCompanies(text, [&out](const QString& code, const core::Json& value) {
        PriceLevels levels;
        levels.upper = positiveLevel(core::member(value, "upper"));
        levels.lower = positiveLevel(core::member(value, "lower"));
        levels.upperArmed = flag(value, "upperArmed");
        levels.lowerArmed = flag(value, "lowerArmed");
        // Pending is stored as null in place of the armed flag, and flag() reads that null as
        // armed, the same pair settle() leaves. A null without a level is ignored.
        levels.upperPending = levels.upper && pending(value, "upperArmed");
        levels.lowerPending = levels.lower && pending(value, "lowerArmed");
        if (!levels.upper && !levels.lower)
            return false;
        out.insert(code, levels);
        return true;
    });
    return out;
}

QString PriceAlerts::levelsText(const QMap<QString, PriceLevels>& levels)
{
    Json object = Json::object();
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        Json entry = Json::object();
        if (it->upper)
            entry["upper"] = *it->upper;
        if (it->lower)
            entry["lower"] = *it->lower;
        entry["upperArmed"] = it->upperPending ? Json() : Json(it->upperArmed);
        entry["lowerArmed"] = it->lowerPending ? Json() : Json(it->lowerArmed);
        object[it.key().toStdString()] = entry;
    }
    return QString::fromStdString(object.dump());
}

std::optional<PriceLevels> PriceAlerts::levelsOf(const QString& code) const
{
    const auto it = m_levels.find(code);
    if (it == m_levels.end())
        return std::nullopt;
    return *it;
}

// Each level settles on its own, so changing the lower one leaves the state of the upper one
// alone. Nothing is stored here.
PriceLevels settleLevels(const std::optional<PriceLevels>& before, std::optional<double> upper,
                         std::optional<double> lower, std::optional<double> currentPrice)
{
    const PriceLevels was = before.value_or(PriceLevels());
    PriceLevels levels;
    levels.upper = upper;
    levels.lower = lower;
    settle(upper, was.upper, was.upperArmed, was.upperPending, true, currentPrice,
           levels.upperArmed, levels.upperPending);
    settle(lower, was.lower, was.lowerArmed, was.lowerPending, false, currentPrice,
           levels.lowerArmed, levels.lowerPending);
    return levels;
}

void PriceAlerts::set(const QString& code, std::optional<double> upper, std::optional<double> lower,
                      std::optional<double> currentPrice)
{
    // An entry without either level is never kept in the map; restore() and levelsFromText() hold
    // to the same rule.
    if (!upper && !lower) {
        remove(code);
        return;
    }
    const PriceLevels before = m_levels.value(code);
    const PriceLevels levels = settleLevels(levelsOf(code), upper, lower, currentPrice);
    if (m_levels.contains(code) && before == levels)
        return;
    m_levels.insert(code, levels);
    save();
}

// Puts levels back with their flags exactly as given, where set() might decide them anew from a
// price.
void PriceAlerts::restore(const QString& code, const PriceLevels& levels)
{
    if (!levels.upper && !levels.lower)
        return;
    m_levels.insert(code, levels);
    save();
}

void PriceAlerts::remove(const QString& code)
{
    if (m_levels.remove(code) > 0)
        save();
}

QList<Crossing> PriceAlerts::observe(const QString& code, double price)
{
    QList<Crossing> crossings;
    const auto it = m_levels.find(code);
    // A price of zero would count as at or below any lower level, so such prices are dropped
    // before they touch the state.
    if (it == m_levels.end() || !std::isfinite(price) || price <= 0)
        return crossings;
    // A reference into the map: crosses() changes the kept flags in place. The copy shows whether
    // anything moved, since silent re-arming must be saved too.
    PriceLevels& levels = *it;
    const PriceLevels before = levels;
    if (crosses(levels.upper, price, true, levels.upperArmed, levels.upperPending))
        crossings << Crossing{code, *levels.upper, price, true};
    if (crosses(levels.lower, price, false, levels.lowerArmed, levels.lowerPending))
        crossings << Crossing{code, *levels.lower, price, false};
    // Stored before anyone hears of a crossing.
    if (!(levels == before))
        save();
    return crossings;
}

// Slots connected directly run inside this call and may change the map, so hold no reference into
// m_levels across it.
void PriceAlerts::save()
{
    m_settings.setValue(kKey, levelsText(m_levels));
    m_settings.sync();
    emit changed();
}

// Empty input is valid and means no level, which differs from input that cannot be read. Commas
// are dropped wherever they stand, so "2,500" is read as 2500.
LevelInput readLevelInput(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {true, std::nullopt};
    QString plain = trimmed;
    plain.remove(u',');
    const auto value = core::readNumber(plain);
    if (!value || !std::isfinite(*value) || *value <= 0)
        return {false, std::nullopt};
    return {true, value};
}

// Gives a sentence only for a level that is set, disarmed and not pending. The price is not
// compared with the level here, so pass the one the flags were last decided by, or the wording may
// not fit.
QString waitingText(const PriceLevels& levels, std::optional<double> currentPrice)
{
    QStringList sentences;
    const auto waiting = [&](std::optional<double> level, bool armed, bool isPending, bool upward) {
        if (!level || armed || isPending)
            return;
        const QString at = core::formatPrice(*level) + u'円';
        const QString kind = upward ? QStringLiteral("上限 ") : QStringLiteral("下限 ");
        QString text = currentPrice
                           ? QStringLiteral("現在値 %1円はすでに%2%3%4のため、")
                                 .arg(core::formatPrice(*currentPrice), kind, at,
                                      upward ? QStringLiteral("以上") : QStringLiteral("以下"))
                           : QStringLiteral("株価はすでに%1%2に達しているため、").arg(kind, at);
        // Re-armed by a price strictly on the near side, announced by a
        // later one at or past the level again.
        text += upward ? QStringLiteral("今は通知しません。株価がいったん%1を下回り、"
                                        "その後%1以上になったときに通知します。")
                             .arg(at)
                       : QStringLiteral("今は通知しません。株価がいったん%1を上回り、"
                                        "その後%1以下になったときに通知します。")
                             .arg(at);
        sentences << text;
    };
    waiting(levels.upper, levels.upperArmed, levels.upperPending, true);
    waiting(levels.lower, levels.lowerArmed, levels.lowerPending, false);
    return sentences.join(u'\n');
}

QString crossingText(const Crossing& crossing, const QString& name)
{
    QString text = crossing.code;
    if (!name.isEmpty())
        text += u' ' + name;
    text += u' ' + core::formatPrice(crossing.price) + u'（' + core::formatPrice(crossing.level) +
            (crossing.upward ? QStringLiteral(" 以上になりました）")
                             : QStringLiteral(" 以下になりました）"));
    return text;
}

} // namespace tickora::watchlist
