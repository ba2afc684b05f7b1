// Exercises the Run-key layer against a real registry (Windows, or Wine
// with a throwaway prefix). Plain C++ on purpose: it is cross-compiled
// without Qt. Whatever it changes in the Run key it puts back at the end.

#include "platform/win/run_key.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// sddl.h needs windows.h before it, which the checks bring.
// clang-format off
#include "registry_checks.h"
#include <sddl.h>
// clang-format on

using namespace tickora::platform::win;
using namespace registry_checks;

namespace {

bool runKeyExists()
{
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Direct access to the value, bypassing the layer under test.
struct RawValue {
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    Bytes data;
};

RawValue rawQuery(const wchar_t* name = kRunValueName)
{
    RawValue out;
    HKEY key = nullptr;
    out.status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (out.status != ERROR_SUCCESS)
        return out;
    DWORD size = 0;
    out.status = RegQueryValueExW(key, name, nullptr, &out.type, nullptr, &size);
    if (out.status == ERROR_SUCCESS) {
        out.data.resize(size);
        out.status = RegQueryValueExW(key, name, nullptr, &out.type,
                                      out.data.empty() ? nullptr : out.data.data(), &size);
        out.data.resize(size);
    }
    RegCloseKey(key);
    return out;
}

bool rawSet(DWORD type, const Bytes& data, const wchar_t* name = kRunValueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExW(key, name, 0, type, data.empty() ? nullptr : data.data(),
                                          static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void rawDelete(const wchar_t* name = kRunValueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

bool ensureRunKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// ---------------------------------------------------------------------------

void readsValues()
{
    struct Row {
        const char* name;
        DWORD type;
        Bytes data;
        bool expected;
    };
    const DWORD zero = 0;
    const Bytes dword(reinterpret_cast<const BYTE*>(&zero),
                      reinterpret_cast<const BYTE*>(&zero) + sizeof zero);
    const std::vector<Row> rows = {
        {"command", REG_SZ, textBytes(L"\"C:\\Apps\\widget.exe\" --autostart"), true},
        {"one letter between blanks", REG_SZ, textBytes(L"  x \t"), true},
        {"text without terminating null", REG_SZ, textBytes(L"x", false), true},
        {"empty text", REG_SZ, textBytes(L""), false},
        {"zero bytes of text", REG_SZ, Bytes{}, false},
        {"spaces, tabs and line breaks", REG_SZ, textBytes(L"  \t \r\n"), false},
        {"wide blanks", REG_SZ, textBytes(L"\u3000\u00a0\u2003\u0085"), false},
        {"text after a null is not read", REG_SZ, textBytes(std::wstring(L"\0x", 2)), false},
        {"expandable command", REG_EXPAND_SZ, textBytes(L"%ProgramFiles%\\w.exe"), true},
        {"expandable blank", REG_EXPAND_SZ, textBytes(L" "), false},
        {"dword zero", REG_DWORD, dword, true},
        {"empty binary", REG_BINARY, Bytes{}, true},
        {"empty multi-string", REG_MULTI_SZ, textBytes(std::wstring(L"\0", 1)), true},
    };
    for (const Row& row : rows) {
        g_context = row.name;
        CHECK(rawSet(row.type, row.data));
        CHECK(runValueEnabled() == row.expected);
    }

    g_context = "missing value";
    rawDelete();
    CHECK(rawQuery().status == ERROR_FILE_NOT_FOUND);
    CHECK(!runValueEnabled());
}

void writesTheExactCommand()
{
    const std::vector<std::pair<const char*, std::wstring>> commands = {
        {"plain path", L"\"C:\\Apps\\widget.exe\" --autostart"},
        {"spaces and Japanese",
         L"\"C:\\Program Files\\\u682a\u4fa1\\orvi-tickora.exe\" --autostart"},
        {"long path", L"\"C:\\" + std::wstring(2000, L'a') + L".exe\" --autostart"},
    };
    for (const auto& [name, command] : commands) {
        g_context = name;
        std::string error;
        CHECK(setRunValue(command, &error));
        CHECK(error.empty());
        const RawValue raw = rawQuery();
        CHECK(raw.status == ERROR_SUCCESS);
        CHECK(raw.type == REG_SZ);
        CHECK(raw.data == textBytes(command));
        CHECK(runValueEnabled());
    }

    g_context = "replaces data of another type";
    const DWORD one = 1;
    CHECK(rawSet(REG_DWORD, Bytes(reinterpret_cast<const BYTE*>(&one),
                                  reinterpret_cast<const BYTE*>(&one) + sizeof one)));
    CHECK(setRunValue(L"\"C:\\x.exe\" --autostart", nullptr));
    const RawValue raw = rawQuery();
    CHECK(raw.type == REG_SZ);
    CHECK(raw.data == textBytes(L"\"C:\\x.exe\" --autostart"));
}

void deletesTheValueOnly()
{
    g_context = "delete present value";
    const Bytes other = textBytes(L"C:\\other.exe");
    CHECK(rawSet(REG_SZ, other, L"Some Other Program"));
    CHECK(setRunValue(L"\"C:\\Apps\\widget.exe\" --autostart", nullptr));
    std::string error;
    CHECK(deleteRunValue(&error));
    CHECK(error.empty());
    CHECK(rawQuery().status == ERROR_FILE_NOT_FOUND);
    CHECK(!runValueEnabled());

    g_context = "delete missing value";
    CHECK(deleteRunValue(&error));
    CHECK(error.empty());
    CHECK(rawQuery().status == ERROR_FILE_NOT_FOUND);

    g_context = "neighbour untouched";
    const RawValue neighbour = rawQuery(L"Some Other Program");
    CHECK(neighbour.status == ERROR_SUCCESS);
    CHECK(neighbour.type == REG_SZ);
    CHECK(neighbour.data == other);
    rawDelete(L"Some Other Program");
}

void missingRunKeyIsNotCreated()
{
    g_context = "remove Run key";
    const LSTATUS removed = RegDeleteKeyW(HKEY_CURRENT_USER, kRunKeyPath);
    CHECK(removed == ERROR_SUCCESS);
    CHECK(!runKeyExists());
    if (runKeyExists())
        return;

    g_context = "read without key";
    CHECK(!runValueEnabled());

    g_context = "write without key";
    std::string error;
    CHECK(!setRunValue(L"\"C:\\Apps\\widget.exe\" --autostart", &error));
    CHECK(!error.empty());
    std::printf("  write without key: %s\n", error.c_str());
    CHECK(!runKeyExists());

    g_context = "delete without key";
    error.clear();
    CHECK(!deleteRunValue(&error));
    CHECK(!error.empty());
    CHECK(!runKeyExists());

    g_context = "recreate Run key";
    CHECK(ensureRunKey());
}

// Where the registry enforces key security, a Run key that refuses writes
// or reads must fail and read off. Wine may not enforce it; then this part
// says so and checks nothing.
void refusedAccess()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, READ_CONTROL | WRITE_DAC, &key) !=
        ERROR_SUCCESS) {
        std::printf("  refused access: cannot change the key's security, skipped\n");
        return;
    }
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    Bytes original(size);
    const bool saved = size > 0 && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION,
                                                     original.data(), &size) == ERROR_SUCCESS;

    auto apply = [&](const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd,
                                                                  nullptr))
            return false;
        const bool ok = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
        LocalFree(sd);
        return ok;
    };
    auto refused = [](REGSAM access) {
        HKEY probe = nullptr;
        const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, access, &probe);
        if (status == ERROR_SUCCESS)
            RegCloseKey(probe);
        return status == ERROR_ACCESS_DENIED;
    };

    const std::wstring command = L"\"C:\\Apps\\widget.exe\" --autostart";
    CHECK(setRunValue(command, nullptr));

    // Everyone may read, nobody may write.
    if (saved && apply(L"D:(D;;KW;;;WD)(A;;KA;;;WD)") && refused(KEY_SET_VALUE)) {
        g_context = "write refused";
        std::string error;
        CHECK(!setRunValue(L"\"C:\\elsewhere.exe\" --autostart", &error));
        CHECK(!error.empty());
        std::printf("  write refused: %s\n", error.c_str());
        error.clear();
        CHECK(!deleteRunValue(&error));
        CHECK(!error.empty());
        CHECK(rawQuery().data == textBytes(command));
        CHECK(runValueEnabled());
    } else {
        std::printf("  write refused: not enforced by this registry, skipped\n");
    }

    // Nobody may read.
    if (saved && apply(L"D:(D;;KR;;;WD)(A;;KA;;;WD)") && refused(KEY_QUERY_VALUE)) {
        g_context = "read refused";
        CHECK(!runValueEnabled());
    } else {
        std::printf("  read refused: not enforced by this registry, skipped\n");
    }

    if (saved)
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data());
    RegCloseKey(key);
    g_context = "security restored";
    CHECK(!refused(KEY_SET_VALUE | KEY_QUERY_VALUE));
    rawDelete();
}

void describesErrors()
{
    g_context = "error texts";
    for (const unsigned long code : {2ul, 5ul, 0x7fffffful}) {
        const std::string text = describeWin32Error(code);
        CHECK(!text.empty());
        CHECK(text.find(std::to_string(code)) != std::string::npos);
        CHECK(text.find('\n') == std::string::npos);
    }
}

} // namespace

int main()
{
    const Snapshot snapshot = takeSnapshot(kRunKeyPath);
    if (!ensureRunKey()) {
        std::printf("cannot open or create the Run key\n");
        return 1;
    }

    const std::pair<const char*, void (*)()> parts[] = {
        {"reads values", readsValues},
        {"writes the exact command", writesTheExactCommand},
        {"deletes the value only", deletesTheValueOnly},
        {"missing Run key is not created", missingRunKeyIsNotCreated},
        {"refused access", refusedAccess},
        {"describes errors", describesErrors},
    };
    for (const auto& [name, run] : parts) {
        const int before = failed;
        std::printf("%s\n", name);
        run();
        std::printf("  %s\n", failed == before ? "ok" : "FAILED");
    }

    restoreSnapshot(kRunKeyPath, kRunValueName, snapshot);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
