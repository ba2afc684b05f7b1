#pragma once

#include <QString>

namespace tickora {

// The names the settings are kept under. Stored settings rely on them (the
// registry key on Windows, ~/.config/ORIVEX/ORVI Tickora for Windows.conf
// elsewhere), so they stay as the first version wrote them, on every system.
inline const QString kSettingsOrganization = QStringLiteral("ORIVEX");
inline const QString kSettingsApplication = QStringLiteral("ORVI Tickora for Windows");

// The main window's title. The program began as a Windows widget and its
// window has always carried this title; users and tools that look for the
// window by title find it under it, so it stays, on every system.
inline const QString kWindowTitle = QStringLiteral("ORVI Tickora for Windows");

// The product's own name, as balloons, the tray and the edge tab carry it.
inline const QString kAppShortName = QStringLiteral("ORVI Tickora");
inline const QString kAppVersion = QStringLiteral("v0.8");

constexpr int kIrPollMs = 300000;
constexpr int kNewsPollMs = 300000;
constexpr int kMaxSeenIrIds = 500;
constexpr int kMaxSeenNewsIds = 500;
constexpr int kMaxNewsItems = 50;

} // namespace tickora
