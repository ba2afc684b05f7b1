#pragma once

#include "alerts/id_set.h"

#include <QString>

class QSettings;

namespace tickora::alerts {

// Settings keys of the feed state.
inline const QString kKeyIrBaseline = QStringLiteral("ir/baseline_initialized");
inline const QString kKeyIrSeen = QStringLiteral("ir/seen_ids");
inline const QString kKeyIrRead = QStringLiteral("ir/read_ids");
// The news keys keep the group name "notice" they were first stored under:
// settings written by earlier versions rely on it.
inline const QString kKeyNewsBaseline = QStringLiteral("notice/baseline_initialized");
inline const QString kKeyNewsSeen = QStringLiteral("notice/seen_ids");
inline const QString kKeyNewsRead = QStringLiteral("notice/read_ids");

// What the two feeds remember across runs: for each feed, whether it has
// taken its first-run baseline, the IDs it has announced (or taken into the
// baseline) and the IDs the user has read.
//
// The sets in memory only ever grow; each write stores the whole set, capped
// to its newest IDs, and is flushed to disk at once so that an item that was
// just announced is not announced again after a crash.
class IdSetStore {
public:
    // `settings` is not owned and must outlive the store.
    explicit IdSetStore(QSettings& settings) : m_settings(settings) {}

    bool irBaselineInitialized = false;
    IdSet seenIrIds;
    IdSet readIrIds;
    bool newsBaselineInitialized = false;
    IdSet seenNewsIds;
    IdSet readNewsIds;

    // Reads all six members from the settings; missing flags are false,
    // missing or unreadable sets empty.
    void load();

    // The set stored under `key`: a JSON array whose string members are
    // taken as they are and whose integer members give their digits; empty
    // texts and members of any other kind are skipped. A missing, empty,
    // unparsable or non-array value gives the empty set. Never fails.
    IdSet loadIdSet(const QString& key) const;

    // Stores an IR set (at most kMaxSeenIrIds of its newest IDs) or a news
    // set (kMaxSeenNewsIds) under `key`. The set itself is unchanged.
    void saveIdSet(const QString& key, const IdSet& ids);
    void saveNewsIdSet(const QString& key, const IdSet& ids);

    // Stores true under a baseline flag's key. The caller sets the member.
    void saveBaselineFlag(const QString& key);

    // The stored text of a set: a JSON array of the last `cap` IDs in
    // insertion order, written as ["a", "b"]. Quotes, backslashes and
    // control characters are escaped; everything else, Japanese included,
    // is written as itself.
    static QString idSetText(const IdSet& ids, int cap);
    // A stored text read back by the rules of loadIdSet.
    static IdSet idSetFromText(const QString& text);

private:
    void writeSet(const QString& key, const IdSet& ids, int cap);

    QSettings& m_settings;
};

} // namespace tickora::alerts
