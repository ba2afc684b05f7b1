#pragma once

// The autostart entry in the current user's Run key, in plain C++ over the
// Win32 registry calls. Only built on Windows; the rest of the program
// reaches it through AutostartStore.

#include <string>

namespace tickora::platform::win {

// HKEY_CURRENT_USER\<kRunKeyPath>, value <kRunValueName>.
inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValueName[] = L"ORVI Tickora";

// Whether the value is present and reads as on: a text (REG_SZ or
// REG_EXPAND_SZ) that holds something besides white space, or data of any
// other registry type. A missing key or value, a refused access or any
// other failure reads as off; nothing is reported.
bool runValueEnabled();

// Writes `command` as the value's REG_SZ data, replacing whatever was
// there. Opens the existing Run key only; a missing key is a failure and is
// not created. On failure returns false and, when `error` is given, puts
// the system's description of the failure there (UTF-8, never empty).
bool setRunValue(const std::wstring& command, std::string* error);

// Deletes the value. A value that does not exist counts as deleted; a
// missing Run key is a failure, reported as for setRunValue().
bool deleteRunValue(std::string* error);

// The system's text for a Win32 error code, UTF-8, never empty.
std::string describeWin32Error(unsigned long code);

} // namespace tickora::platform::win
