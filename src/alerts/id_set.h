#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tickora::alerts {

// A set of feed item IDs that remembers the order in which its IDs first
// arrived. IDs compare exactly: case, spaces and normalisation all count.
// The order decides which IDs survive when a stored form is capped: the
// oldest go first.
class IdSet {
public:
    IdSet() = default;
    // The IDs of `ids` in their order; repeats collapse onto the first.
    explicit IdSet(const QStringList& ids);

    bool contains(const QString& id) const { return m_index.contains(id); }
    // Adds `id` at the end unless it is already there; true when added.
    bool insert(const QString& id);
    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }

    // The IDs in insertion order.
    const QStringList& ids() const { return m_order; }
    QStringList::const_iterator begin() const { return m_order.cbegin(); }
    QStringList::const_iterator end() const { return m_order.cend(); }

    // Same IDs, whatever their order.
    bool operator==(const IdSet& other) const { return m_index == other.m_index; }
    bool operator!=(const IdSet& other) const { return !(*this == other); }

private:
    QSet<QString> m_index;
    QStringList m_order;
};

} // namespace tickora::alerts
