#pragma once

#include <QString>

namespace tickora {

inline const QString kAppOrg = QStringLiteral("ORIVEX");
inline const QString kAppName = QStringLiteral("ORVI Tickora for Windows");
inline const QString kAppVersion = QStringLiteral("v0.8");

constexpr int kIrPollMs = 300000;
constexpr int kNoticePollMs = 300000;
constexpr int kMaxSeenIrIds = 500;
constexpr int kMaxSeenNoticeIds = 500;
constexpr int kMaxNewsItems = 50;

} // namespace tickora
