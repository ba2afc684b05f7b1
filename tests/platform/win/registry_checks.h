// What the registry test programs share: counted checks with a context, raw
// bytes of values, and a snapshot of one key of the current user's, so a
// program can put back at its end whatever it changed. Plain C++ and the
// Windows API: these programs are cross-compiled without Qt.
#pragma once

#include "platform/win/windows_api.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace registry_checks {

inline int passed = 0;
inline int failed = 0;
inline const char* g_context = "";

inline void record(bool ok, const char* what, const char* context, const char* file, int line)
{
    if (ok) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL %s:%d: %s [%s]\n", file, line, what, context);
}

#define CHECK(cond)                                                                                \
    registry_checks::record(static_cast<bool>(cond), #cond, registry_checks::g_context, __FILE__,  \
                            __LINE__)

using Bytes = std::vector<BYTE>;

inline Bytes textBytes(const std::wstring& text, bool terminated = true)
{
    const size_t units = text.size() + (terminated ? 1 : 0);
    Bytes out(units * sizeof(wchar_t));
    if (!out.empty())
        std::memcpy(out.data(), text.c_str(), out.size());
    return out;
}

// Every value of a key, so the key can be removed and rebuilt.
struct Snapshot {
    bool existed = false;
    struct Entry {
        std::wstring name;
        DWORD type;
        Bytes data;
    };
    std::vector<Entry> entries;
};

inline Snapshot takeSnapshot(const wchar_t* path)
{
    Snapshot snap;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return snap;
    snap.existed = true;
    DWORD count = 0, maxName = 0, maxData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName,
                     &maxData, nullptr, nullptr);
    for (DWORD i = 0; i < count; ++i) {
        std::wstring name(maxName + 1, L'\0');
        Bytes data(maxData);
        DWORD nameLength = maxName + 1, size = maxData, type = REG_NONE;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type,
                          data.empty() ? nullptr : data.data(), &size) != ERROR_SUCCESS)
            continue;
        name.resize(nameLength);
        data.resize(size);
        snap.entries.push_back({name, type, data});
    }
    RegCloseKey(key);
    return snap;
}

// Puts the key back as it was; `changed` is the value the program wrote,
// removed first in case the key had none.
inline void restoreSnapshot(const wchar_t* path, const wchar_t* changed, const Snapshot& snap)
{
    if (!snap.existed) {
        RegDeleteKeyW(HKEY_CURRENT_USER, path);
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, changed);
    for (const auto& e : snap.entries)
        RegSetValueExW(key, e.name.c_str(), 0, e.type, e.data.empty() ? nullptr : e.data.data(),
                       static_cast<DWORD>(e.data.size()));
    RegCloseKey(key);
}

} // namespace registry_checks
