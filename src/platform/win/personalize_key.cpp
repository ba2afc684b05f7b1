/*
 * Reads the registry value afresh on each call, with no state kept between calls, and closes the
 * key before judging the result.
 */
#include "platform/win/personalize_key.h"

#include "platform/win/windows_api.h"

namespace tickora::platform::win {

bool appsUseDarkTheme()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKeyPath, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD value = 1;
    DWORD size = sizeof value;
    // Data longer than four bytes fails with ERROR_MORE_DATA.
    const LSTATUS status = RegQueryValueExW(key, kAppsUseLightThemeName, nullptr, &type,
                                            reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A shorter value would also succeed, overwriting only part of the initial 1, hence the size
    // test.
    return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value == 0;
}

} // namespace tickora::platform::win
