/*
 * Fixed values only: inline gives the whole program one copy of each string, while the constexpr
 * integers are usable at compile time.
 */
#pragma once

#include <QString>

namespace tickora {

inline const QString APP_ORG = QStringLiteral("ORIVEX");
inline const QString APP_NAME = QStringLiteral("ORVI Tickora for Windows");
inline const QString APP_VERSION = QStringLiteral("v0.8");

constexpr int IR_POLL_MS = 300000;
constexpr int NOTICE_POLL_MS = 300000;
constexpr int MAX_SEEN_IR_IDS = 500;
constexpr int MAX_SEEN_NOTICE_IDS = 500;
constexpr int MAX_NEWS_ITEMS = 50;

} // namespace tickora
