#pragma once

#include "core/json_reader.h"

#include <QList>
#include <QString>
#include <optional>

namespace tickora::market {

// One important investor-relations disclosure, normalised from a raw item.
struct IrItem {
    QString id;          // never empty for an item of a list
    QString title;       // "重要IR" when the item has none
    QString body;        // may be empty
    QString url;         // may be empty
    QString priority;    // lower case; "high" or "normal" when not given
    QString publishedAt; // as received
    QString code;        // without ".T"
    // importance_score whenever present (null included), else score when
    // present, else absent. Kept raw; readers use core::readNumber on it.
    std::optional<core::Json> score;
};

// The code of the company an item is about as the master and the watchlist
// write codes (upper case); empty when the item names none.
inline QString irCompanyCode(const IrItem& item)
{
    return item.code.toUpper();
}

// The ID of a raw item: the text of the first of id, ir_id, key with a
// value; otherwise the raw code, title, publishedAt and url (each empty
// without a value) joined with "|", e.g. "7203.T|Q||", or the empty text
// when all four are empty. A value that is no object has the empty ID.
QString irId(const core::Json& raw);
inline QString irId(const IrItem& item)
{
    return item.id;
}

// The normalised item, or nothing when `raw` is no JSON object.
std::optional<IrItem> normalizeIrItem(const core::Json& raw);

// The IR list of an accepted feed envelope, in reply order. A fallback
// reply (from the news endpoint) contributes only its objects whose type is
// exactly "important_ir". Members that are not objects and items without an
// ID are dropped.
QList<IrItem> irItemsFromEnvelope(const core::Json& envelope, bool fallback);

} // namespace tickora::market
