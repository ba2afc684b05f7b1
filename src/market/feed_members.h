#pragma once

#include "core/json_reader.h"

#include <QString>
#include <initializer_list>

namespace tickora::market {

// Reading the members of one raw feed item (a JSON object).

// The member `name`, or nullptr when `item` is no object or lacks it.
const core::Json* memberOf(const core::Json& item, const char* name);

// The text of the first member of `names` that has a value (core::hasValue),
// or the empty text when none has. The text of a member with a value is
// never empty, so the empty text means "none".
QString firstText(const core::Json& item, std::initializer_list<const char*> names);

// Joins the parts with "|" into an item ID; the ID is empty when nothing
// but separators would be left, otherwise it is the whole joined text.
QString joinedId(std::initializer_list<QString> parts);

} // namespace tickora::market
