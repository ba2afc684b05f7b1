// Exercises the Personalize-key layer against a real registry (Windows, or
// Wine with a throwaway prefix): values written through the registry calls
// and through reg.exe, as another program would write them. Plain C++ on
// purpose: it is cross-compiled without Qt. Whatever it changes in the key
// it puts back at the end.

#include "platform/win/personalize_key.h"
#include "registry_checks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tickora::platform::win;
using namespace registry_checks;

namespace {

template <typename T> Bytes bytesOf(T value)
{
    Bytes out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

bool keyExists()
{
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKeyPath, 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool createKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalizeKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Direct writes, bypassing the layer under test.
bool rawSet(DWORD type, const Bytes& data)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKeyPath, 0, KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        RegSetValueExW(key, kAppsUseLightThemeName, 0, type, data.empty() ? nullptr : data.data(),
                       static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool rawDelete()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKeyPath, 0, KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegDeleteValueW(key, kAppsUseLightThemeName);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Runs reg.exe with `arguments` and waits for it; true when it succeeds.
bool runReg(const std::wstring& arguments)
{
    std::wstring command = L"reg.exe " + arguments;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started)
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

const std::wstring kRegKey =
    L"\"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\"";

// ---------------------------------------------------------------------------

void missingKeyAndValue()
{
    g_context = "missing key";
    RegDeleteKeyW(HKEY_CURRENT_USER, kPersonalizeKeyPath);
    CHECK(!keyExists());
    CHECK(!appsUseDarkTheme());
    CHECK(!keyExists());

    g_context = "missing value";
    CHECK(createKey());
    CHECK(rawDelete());
    CHECK(!appsUseDarkTheme());
}

void readsValues()
{
    struct Row {
        const char* name;
        DWORD type;
        Bytes data;
        bool dark;
    };
    const std::vector<Row> rows = {
        {"dword 0", REG_DWORD, bytesOf<DWORD>(0), true},
        {"dword 1", REG_DWORD, bytesOf<DWORD>(1), false},
        {"dword 2", REG_DWORD, bytesOf<DWORD>(2), false},
        {"dword 0 again", REG_DWORD, bytesOf<DWORD>(0), true},
        {"dword of two bytes", REG_DWORD, bytesOf<WORD>(0), false},
        {"dword of no bytes", REG_DWORD, Bytes{}, false},
        {"qword 0", REG_QWORD, bytesOf<ULONGLONG>(0), false},
        {"binary 0", REG_BINARY, bytesOf<DWORD>(0), false},
        {"big-endian dword 0", REG_DWORD_BIG_ENDIAN, bytesOf<DWORD>(0), false},
        {"text 0", REG_SZ, textBytes(L"0"), false},
    };
    for (const Row& row : rows) {
        g_context = row.name;
        CHECK(rawSet(row.type, row.data));
        CHECK(appsUseDarkTheme() == row.dark);
    }
}

// Written by another program, as the Settings app or a script would.
void writtenByReg()
{
    struct Row {
        const char* name;
        std::wstring arguments;
        bool dark;
    };
    const std::wstring value = L" /v AppsUseLightTheme";
    const std::vector<Row> rows = {
        {"reg add dword 0", L"add " + kRegKey + value + L" /t REG_DWORD /d 0 /f", true},
        {"reg add dword 1", L"add " + kRegKey + value + L" /t REG_DWORD /d 1 /f", false},
        {"reg add dword 0 again", L"add " + kRegKey + value + L" /t REG_DWORD /d 0 /f", true},
        {"reg add text 0", L"add " + kRegKey + value + L" /t REG_SZ /d 0 /f", false},
        {"reg add dword 0 once more", L"add " + kRegKey + value + L" /t REG_DWORD /d 0 /f", true},
        {"reg delete value", L"delete " + kRegKey + value + L" /f", false},
    };
    for (const Row& row : rows) {
        g_context = row.name;
        CHECK(runReg(row.arguments));
        CHECK(appsUseDarkTheme() == row.dark);
    }

    g_context = "reg delete key";
    CHECK(runReg(L"add " + kRegKey + value + L" /t REG_DWORD /d 0 /f"));
    CHECK(appsUseDarkTheme());
    CHECK(runReg(L"delete " + kRegKey + L" /f"));
    CHECK(!keyExists());
    CHECK(!appsUseDarkTheme());
}

} // namespace

int main()
{
    const Snapshot snapshot = takeSnapshot(kPersonalizeKeyPath);

    const std::pair<const char*, void (*)()> groups[] = {
        {"missing key and value", missingKeyAndValue},
        {"reads values", readsValues},
        {"written by reg.exe", writtenByReg},
    };
    for (const auto& [name, run] : groups) {
        const int before = failed;
        std::printf("%s\n", name);
        run();
        std::printf("  %s\n", failed == before ? "ok" : "FAILED");
    }

    restoreSnapshot(kPersonalizeKeyPath, kAppsUseLightThemeName, snapshot);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
