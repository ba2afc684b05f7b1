#pragma once

#include "market/ir_item.h"

#include <QList>
#include <QString>
#include <string_view>

namespace tickora::market {

// An IR reply body read into its list, or the reason it was refused.
struct IrReplyRead {
    QList<IrItem> items;
    QString error; // empty when the reply was accepted

    bool ok() const { return error.isEmpty(); }
};

// Reads an IR reply body (the primary endpoint's, or the news endpoint's
// when `fallback`) in one streamed pass, item by item, without building the
// whole reply as a value. The outcome is readIrReplyWhole's: the same
// failure texts, the same items in the same order; a member named twice
// keeps its last value, in the envelope as in the items.
IrReplyRead readIrReply(std::string_view bytes, bool fallback);

// The same reading through the whole reply as one value: core::readJson,
// then market::checkFeedEnvelope with market::kIrFormatError, then
// irItemsFromEnvelope. Twice the work; the streamed reader is checked and
// measured against it.
IrReplyRead readIrReplyWhole(std::string_view bytes, bool fallback);

} // namespace tickora::market
