/*
 * Moves the feeds' baseline flags and ID sets between QSettings and memory. Loading parses a
 * stored JSON array into an IdSet, so the array's order becomes the insertion order; saving writes
 * that order back, cut to the newest IDs, and syncs at once. The cap drops IDs from the front, so
 * the order has to survive each round trip. load() overwrites all six members, so changes not yet
 * saved are lost by calling it.
 */
#include "alerts/id_set_store.h"

#include "core/app_constants.h"
#include "core/json_reader.h"

#include <QSettings>
#include <algorithm>

namespace tickora::alerts {

using core::Json;

void IdSetStore::load()
{
    irBaselineInitialized = m_settings.value(kKeyIrBaseline, false).toBool();
    seenIrIds = loadIdSet(kKeyIrSeen);
    readIrIds = loadIdSet(kKeyIrRead);
    newsBaselineInitialized = m_settings.value(kKeyNewsBaseline, false).toBool();
    seenNewsIds = loadIdSet(kKeyNewsSeen);
    readNewsIds = loadIdSet(kKeyNewsRead);
}

IdSet IdSetStore::loadIdSet(const QString& key) const
{
    return idSetFromText(m_settings.value(key).toString());
}

IdSet IdSetStore::idSetFromText(const QString& text)
{
    if (text.isEmpty())
        return {};
    const core::JsonRead read = core::readJson(text.toUtf8());
    IdSet ids;
    if (!read.ok() || !read.value->is_array())
        return ids;
    // The program only ever writes strings. Integers are taken by their
    // digits; fractions, booleans, null, arrays and objects cannot be an ID
    // this program wrote, so they are skipped rather than given a text.
    for (const Json& member : *read.value) {
        QString id;
        // Unsigned integers are read as such because those above 9223372036854775807 do not fit
        // the signed type.
        if (member.is_string())
            id = core::toQString(member.get_ref<const std::string&>());
        else if (member.is_number_integer())
            id = member.is_number_unsigned()
                     ? QString::number(member.get<Json::number_unsigned_t>())
                     : QString::number(member.get<Json::number_integer_t>());
        // Repeats collapse across kinds as well: ["7", 7] gives the single ID 7.
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

void IdSetStore::saveIdSet(const QString& key, const IdSet& ids)
{
    writeSet(key, ids, kMaxSeenIrIds);
}

void IdSetStore::saveNewsIdSet(const QString& key, const IdSet& ids)
{
    writeSet(key, ids, kMaxSeenNewsIds);
}

void IdSetStore::saveBaselineFlag(const QString& key)
{
    m_settings.setValue(key, true);
    m_settings.sync();
}

void IdSetStore::writeSet(const QString& key, const IdSet& ids, int cap)
{
    m_settings.setValue(key, idSetText(ids, cap));
    m_settings.sync();
}

namespace {

// Copies plain characters in runs and breaks a run only where an escape is needed. For a"b the
// quote at index 1 flushes a, appends the escape and sets plain to 2; the append after the loop
// writes b.
void appendLiteral(QString& out, const QString& id)
{
    static const char kHex[] = "0123456789abcdef";
    out.append(u'"');
    const QChar* p = id.constData();
    const qsizetype n = id.size();
    qsizetype plain = 0; // start of the run of characters written as they are
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 0x20 && u != u'"' && u != u'\\')
            continue;
        out.append(p + plain, i - plain);
        plain = i + 1;
        switch (u) {
        case u'"':
            out.append(QLatin1String("\\\""));
            break;
        case u'\\':
            out.append(QLatin1String("\\\\"));
            break;
        case u'\b':
            out.append(QLatin1String("\\b"));
            break;
        case u'\f':
            out.append(QLatin1String("\\f"));
            break;
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            out.append(QLatin1String("\\u00"));
            out.append(QLatin1Char(kHex[u >> 4]));
            out.append(QLatin1Char(kHex[u & 0xF]));
        }
    }
    out.append(p + plain, n - plain);
    out.append(u'"');
}

} // namespace

QString IdSetStore::idSetText(const IdSet& ids, int cap)
{
    const QStringList& all = ids.ids();
    // Five IDs and a cap of 3 give first = 2, dropping the two oldest. With fewer IDs than the cap
    // it stays 0; a cap of zero or less gives [].
    const qsizetype first = std::max<qsizetype>(0, all.size() - std::max(cap, 0));
    // Only a reserve hint: two brackets, plus two quotes and a separator for each ID. Escapes may
    // exceed it, and the string then grows.
    qsizetype length = 2;
    for (qsizetype i = first; i < all.size(); ++i)
        length += all.at(i).size() + 4;
    QString out;
    out.reserve(length);
    out.append(u'[');
    for (qsizetype i = first; i < all.size(); ++i) {
        if (i > first)
            out.append(QLatin1String(", "));
        appendLiteral(out, all.at(i));
    }
    out.append(u']');
    return out;
}

} // namespace tickora::alerts
