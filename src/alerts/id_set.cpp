#include "alerts/id_set.h"

namespace tickora::alerts {

IdSet::IdSet(const QStringList& ids)
{
    index_.reserve(ids.size());
    order_.reserve(ids.size());
    for (const QString& id : ids)
        insert(id);
}

bool IdSet::insert(const QString& id)
{
    const qsizetype before = index_.size();
    index_.insert(id);
    if (index_.size() == before)
        return false;
    order_.append(id);
    return true;
}

} // namespace tickora::alerts
