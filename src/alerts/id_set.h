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

    bool contains(const QString& id) const { return index_.contains(id); }
    // Adds `id` at the end unless it is already there; true when added.
    bool insert(const QString& id);
    qsizetype size() const { return order_.size(); }
    bool isEmpty() const { return order_.isEmpty(); }

    // The IDs in insertion order.
    const QStringList& ids() const { return order_; }
    QStringList::const_iterator begin() const { return order_.cbegin(); }
    QStringList::const_iterator end() const { return order_.cend(); }

    // Same IDs, whatever their order.
    bool operator==(const IdSet& other) const { return index_ == other.index_; }
    bool operator!=(const IdSet& other) const { return !(*this == other); }

private:
    QSet<QString> index_;
    QStringList order_;
};

} // namespace tickora::alerts
