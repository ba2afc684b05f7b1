#include "watchlist/price_alerts.h"

#include "core/json_reader.h"
#include "core/json_text.h"
#include "core/number_format.h"

#include <QSettings>
#include <cmath>

namespace tickora::watchlist {

using core::Json;

namespace {

std::optional<double> positiveLevel(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const auto number = core::readNumber(*value);
    if (!number || !std::isfinite(*number) || *number <= 0)
        return std::nullopt;
    return number;
}

bool flag(const Json& object, const char* name)
{
    const Json* value = core::member(object, name);
    return !(value && value->is_boolean() && !value->get<bool>());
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
    if (text.isEmpty())
        return out;
    const core::JsonRead read = core::readJson(text.toUtf8());
    if (!read.ok() || !read.value->is_object())
        return out;
    for (auto it = read.value->begin(); it != read.value->end(); ++it) {
        if (out.size() >= kMaxCompanies)
            break;
        const QString code = core::toQString(it.key());
        if (code.isEmpty() || !it.value().is_object())
            continue;
        PriceLevels levels;
        levels.upper = positiveLevel(core::member(it.value(), "upper"));
        levels.lower = positiveLevel(core::member(it.value(), "lower"));
        levels.upperArmed = flag(it.value(), "upperArmed");
        levels.lowerArmed = flag(it.value(), "lowerArmed");
        if (levels.upper || levels.lower)
            out.insert(code, levels);
    }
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
        entry["upperArmed"] = it->upperArmed;
        entry["lowerArmed"] = it->lowerArmed;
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

void PriceAlerts::set(const QString& code, std::optional<double> upper, std::optional<double> lower,
                      std::optional<double> currentPrice)
{
    if (!upper && !lower) {
        remove(code);
        return;
    }
    PriceLevels levels;
    levels.upper = upper;
    levels.lower = lower;
    // A level the price already stands at or past waits for the price to
    // come back first, so setting it never announces at once.
    levels.upperArmed = !(upper && currentPrice && *currentPrice >= *upper);
    levels.lowerArmed = !(lower && currentPrice && *currentPrice <= *lower);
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
    if (it == m_levels.end() || !std::isfinite(price))
        return crossings;
    PriceLevels& levels = *it;
    const PriceLevels before = levels;
    if (levels.upper) {
        if (levels.upperArmed && price >= *levels.upper) {
            crossings << Crossing{code, *levels.upper, price, true};
            levels.upperArmed = false;
        } else if (!levels.upperArmed && price < *levels.upper) {
            levels.upperArmed = true;
        }
    }
    if (levels.lower) {
        if (levels.lowerArmed && price <= *levels.lower) {
            crossings << Crossing{code, *levels.lower, price, false};
            levels.lowerArmed = false;
        } else if (!levels.lowerArmed && price > *levels.lower) {
            levels.lowerArmed = true;
        }
    }
    // Stored before anyone hears of a crossing.
    if (!(levels == before))
        save();
    return crossings;
}

void PriceAlerts::save()
{
    m_settings.setValue(kKey, levelsText(m_levels));
    m_settings.sync();
}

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
