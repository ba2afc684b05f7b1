/*
 * Reads, writes and deletes one registry value that holds the autostart command. Each of the three
 * operations opens the key with just the access it needs and lets OpenKey close it on every return
 * path. The two that change something send failures through fail(), which words them with
 * describeWin32Error(); the reading one answers only yes or no.
 */
#include "platform/win/run_key.h"

#include "platform/win/windows_api.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tickora::platform::win {

namespace {

// White space as the rest of the program trims it; every such character
// lies in the Basic Multilingual Plane, so one UTF-16 unit is enough.
bool isBlankUnit(wchar_t c)
{
    if (c <= 0x20)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A key handle that closes itself.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (handle_)
            RegCloseKey(handle_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // Call once per object: a second open would overwrite the handle that the destructor is to
    // close.
    LSTATUS open(REGSAM access)
    {
        return RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, access, &handle_);
    }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

std::string toUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // This call only measures. With an explicit length no terminator is counted, so the string
    // gets its exact size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

bool fail(LSTATUS status, std::string* error)
{
    if (error)
        *error = describeWin32Error(static_cast<unsigned long>(status));
    // The constant result lets callers report and return in one statement.
    return false;
}

} // namespace

std::string describeWin32Error(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer, so the address of
    // `buffer` is passed and LocalFree releases it. IGNORE_INSERTS is needed because no arguments
    // are supplied for placeholders in the text.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length > 0 && buffer)
        text.assign(buffer, length);
    if (buffer)
        LocalFree(buffer);

    // System texts end in a line break; the caller places the text itself.
    while (!text.empty() && isBlankUnit(text.back()))
        text.pop_back();
    const std::string number = std::to_string(code);
    if (text.empty())
        return "Windows error " + number;
    // On an English system code 5 gives "Access is denied. (5)".
    return toUtf8(text) + " (" + number + ")";
}

bool runValueEnabled()
{
    OpenKey key;
    if (key.open(KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return false;

    // The data may change size between the two calls; ask again then.
    std::vector<BYTE> data;
    DWORD type = REG_NONE;
    // Starts as ERROR_MORE_DATA so that the loop is entered; if the data outgrows the buffer four
    // times running, the value reads as off.
    LSTATUS status = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt) {
        DWORD size = 0;
        status = RegQueryValueExW(key.get(), kRunValueName, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return false;
        data.resize(size);
        status = RegQueryValueExW(key.get(), kRunValueName, nullptr, &type,
                                  data.empty() ? nullptr : data.data(), &size);
        // The reported size can exceed the buffer when the data has grown, so the vector is only
        // ever shrunk here.
        data.resize(std::min<size_t>(size, data.size()));
    }
    if (status != ERROR_SUCCESS)
        return false;

    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return true;

    // Stored text need not be terminated, and ends at its first null.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    // An odd last byte is dropped: 5 bytes make 2 units, and 4 bytes are copied.
    if (!text.empty())
        std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // Without a null, find() gives npos, the largest size_t, and the full length stays.
    text.resize(std::min(text.size(), text.find(L'\0')));
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return !isBlankUnit(c); });
}

bool setRunValue(const std::wstring& command, std::string* error)
{
    // The terminator counts towards the stored size: "abc" takes (3 + 1) * 2 = 8 bytes. The check
    // that follows keeps the later cast to DWORD from truncating.
    const size_t bytes = (command.size() + 1) * sizeof(wchar_t);
    if (bytes > MAXDWORD)
        return fail(ERROR_INVALID_PARAMETER, error);

    OpenKey key;
    if (const LSTATUS status = key.open(KEY_SET_VALUE); status != ERROR_SUCCESS)
        return fail(status, error);
    const LSTATUS status =
        RegSetValueExW(key.get(), kRunValueName, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(command.c_str()), static_cast<DWORD>(bytes));
    if (status != ERROR_SUCCESS)
        return fail(status, error);
    return true;
}

bool deleteRunValue(std::string* error)
{
    OpenKey key;
    if (const LSTATUS status = key.open(KEY_SET_VALUE); status != ERROR_SUCCESS)
        return fail(status, error);
    const LSTATUS status = RegDeleteValueW(key.get(), kRunValueName);
    // Only a missing value is forgiven here; a missing key has already failed at open().
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return fail(status, error);
    return true;
}

} // namespace tickora::platform::win
