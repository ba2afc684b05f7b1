#pragma once

#include <QString>

namespace tickora {

inline const QString kAppOrg = QStringLiteral("ORIVEX");
inline const QString kAppName = QStringLiteral("ORVI Tickora for Windows");
// The product's own name, as balloons and the edge tab carry it.
inline const QString kAppShortName = QStringLiteral("ORVI Tickora");
inline const QString kAppVersion = QStringLiteral("v0.8");

constexpr int kIrPollMs = 300000;
constexpr int kNoticePollMs = 300000;
constexpr int kMaxSeenIrIds = 500;
constexpr int kMaxSeenNoticeIds = 500;
constexpr int kMaxNewsItems = 50;

} // namespace tickora
