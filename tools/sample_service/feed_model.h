#pragma once

#include "company/company.h"

#include <QDateTime>
#include <QJsonArray>
#include <vector>

namespace tickora::sample {

// The two feeds of the sample service. Time is cut into slots of the feed
// interval, counted from the Unix epoch; every slot brings one IR item and
// one notice, made up from the slot's number alone. The feeds list the most
// recent slots, newest first, so a new item appears at the top whenever a
// slot begins and the oldest one drops off the end.
//
// The items vary on purpose in the ways a client has to cope with: members
// under other names (headline, link, summary, publishedAt, time, key),
// missing IDs, priorities and types in any letter case, scores as numbers
// or as text, codes with a ".T" suffix.

constexpr int kIrWindow = 24;     // IR items listed
constexpr int kNoticeWindow = 20; // notices listed, besides the IR mirrors

// The important-IR list at a moment. Companies are drawn from `companies`;
// records without a code are skipped.
QJsonArray irItemsAt(const std::vector<company::Company>& companies, const QDateTime& now,
                     int intervalSeconds);

// The notice list at a moment: the notices of the last kNoticeWindow slots,
// each IR item of irItemsAt again with a "type" of "important_ir" (in
// various letter cases), newest first.
QJsonArray noticesAt(const std::vector<company::Company>& companies, const QDateTime& now,
                     int intervalSeconds);

} // namespace tickora::sample
