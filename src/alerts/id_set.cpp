/*
 * Keeps a hash index and an ordered list in step: an ID joins the list only when the index grew by
 * it.
 */
#include "alerts/id_set.h"

namespace tickora::alerts {

IdSet::IdSet(const QStringList& ids)
{
    m_index.reserve(ids.size());
    m_order.reserve(ids.size());
    for (const QString& id : ids)
        insert(id);
}

bool IdSet::insert(const QString& id)
{
    const qsizetype before = m_index.size();
    m_index.insert(id);
    if (m_index.size() == before)
        return false;
    m_order.append(id);
    return true;
}

} // namespace tickora::alerts
