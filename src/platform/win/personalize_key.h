#pragma once

// The user's light or dark choice for applications, in plain C++ over the
// Win32 registry calls. Only built on Windows; the rest of the program
// reaches it through SystemTheme.

namespace tickora::platform::win {

// HKEY_CURRENT_USER\<kPersonalizeKeyPath>, value <kAppsUseLightThemeName>:
// a REG_DWORD, 0 when applications should be dark.
inline constexpr wchar_t kPersonalizeKeyPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeName[] = L"AppsUseLightTheme";

// Whether the value is a REG_DWORD (four bytes) holding 0. A missing key
// or value, data of any other type or size, a refused access or any other
// failure reads as light (false); nothing is reported.
bool appsUseDarkTheme();

} // namespace tickora::platform::win
