/*
 * Keeps an ordered list of distinct company codes in memory and writes it through to the settings.
 * The calls that change the list end in save(), which stores the text, syncs and only then emits
 * changed(), so a listener runs after m_codes and the settings were both updated. A call that
 * would leave the list as it is returns before that. The lenient reader for other stored texts
 * shares only the company limit with the class.
 */
#include "watchlist/watchlist.h"

#include "alerts/id_set_store.h"
#include "core/json_text.h"
#include "market/ir_item.h"

#include <QSettings>

namespace tickora::watchlist {

Watchlist::Watchlist(QSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_codes(codesFromText(settings.value(kKey).toString()))
{
}

QStringList Watchlist::codesFromText(const QString& text)
{
    QStringList codes = alerts::IdSetStore::idSetFromText(text).ids();
    if (codes.size() > kMaxCompanies)
        codes.resize(kMaxCompanies);
    return codes;
}

Watchlist::Added Watchlist::add(const QString& code, qsizetype at)
{
    // Asked before the limit, so a code already listed answers AlreadyThere even when the list is
    // full.
    if (m_codes.contains(code))
        return Added::AlreadyThere;
    if (m_codes.size() >= kMaxCompanies)
        return Added::Full;
    // A place equal to the size is valid and appends: with 3 codes, 3, 7 and -1 all put the new
    // one last.
    m_codes.insert(at < 0 || at > m_codes.size() ? m_codes.size() : at, code);
    save();
    return Added::Yes;
}

qsizetype Watchlist::indexOf(const QString& code) const
{
    return m_codes.indexOf(code);
}

bool Watchlist::remove(const QString& code)
{
    if (!m_codes.removeOne(code))
        return false;
    save();
    return true;
}

void Watchlist::setCodes(const QStringList& codes)
{
    QStringList kept;
    for (const QString& code : codes) {
        if (!code.isEmpty() && !kept.contains(code) && kept.size() < kMaxCompanies)
            kept << code;
    }
    if (kept == m_codes)
        return;
    m_codes = kept;
    save();
}

bool Watchlist::reorder(const QStringList& order)
{
    QStringList sortedNow = m_codes;
    QStringList sortedNew = order;
    sortedNow.sort();
    sortedNew.sort();
    // Comparing sorted copies lets [A, B] become [B, A] but refuses a missing, extra or doubled
    // code. The order already in place also returns false, without a save.
    if (sortedNow != sortedNew || order == m_codes)
        return false;
    m_codes = order;
    save();
    return true;
}

void Watchlist::save()
{
    m_settings.setValue(kKey, alerts::IdSetStore::idSetText(alerts::IdSet(m_codes), kMaxCompanies));
    m_settings.sync();
    emit changed();
}

void readStoredCompanies(
    const QString& text,
    const std::function<bool(const QString& code, const core::Json& value)>& take)
{
    if (text.isEmpty())
        return;
    const core::JsonRead read = core::readJson(text.toUtf8());
    if (!read.ok() || !read.value->is_object())
        return;
    // Counts only the members `take` accepted, so refused ones use up none of the 20 places.
    int kept = 0;
    for (auto it = read.value->begin(); it != read.value->end() && kept < Watchlist::kMaxCompanies;
         ++it) {
        const QString code = core::toQString(it.key());
        if (!code.isEmpty() && it.value().is_object() && take(code, it.value()))
            ++kept;
    }
}

bool Watchlist::watches(const market::IrItem& item) const
{
    const QString code = market::irCompanyCode(item);
    return !code.isEmpty() && contains(code);
}

} // namespace tickora::watchlist
