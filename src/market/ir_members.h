#pragma once

#include "core/json_reader.h"
#include "market/ir_item.h"

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tickora::market {

// The members of a raw IR item that normalisation reads. The text members
// come first, in the order of kIrMemberNames.
enum class IrMember : unsigned char {
    Id,
    IrId,
    Key,
    Code,
    Title,
    PublishedAt,
    Url,
    Headline,
    Subject,
    Body,
    Summary,
    Description,
    Link,
    Priority,
    PublishedAtCamel,
    Time,
    Datetime,
    Symbol,
    // Read raw, not as text.
    ImportanceScore,
    Score,
    Type,
};

constexpr std::size_t kIrTextMemberCount = std::size_t(IrMember::Symbol) + 1;
constexpr std::size_t kIrMemberCount = std::size_t(IrMember::Type) + 1;

inline constexpr std::array<const char*, kIrMemberCount> kIrMemberNames = {
    "id",
    "ir_id",
    "key",
    "code",
    "title",
    "published_at",
    "url",
    "headline",
    "subject",
    "body",
    "summary",
    "description",
    "link",
    "priority",
    "publishedAt",
    "time",
    "datetime",
    "symbol",
    "importance_score",
    "score",
    "type",
};

// The member a raw item's member name stands for, or nothing for a member
// normalisation does not read.
std::optional<IrMember> irMemberNamed(std::string_view name);

// What normalisation needs of one raw IR item, collected member by member
// while the reply streams past; a later member of the same name replaces
// an earlier one, as it does when the reply is read as a whole.
struct IrRecord {
    // The text (core::jsonText) of each text member that has a value
    // (core::hasValue); empty for one that has none or is missing.
    std::array<QString, kIrTextMemberCount> texts;
    std::optional<core::Json> importanceScore; // raw, whatever it holds
    std::optional<core::Json> score;           // raw, whatever it holds
    bool importantIrType = false;              // `type` is the text "important_ir"

    QString& text(IrMember member) { return texts[std::size_t(member)]; }
    const QString& text(IrMember member) const { return texts[std::size_t(member)]; }
};

// The item normalizeIrItem makes of the object the record was collected
// from. The record's texts and scores are moved into the item.
IrItem normalizeIrRecord(IrRecord&& record);

} // namespace tickora::market
