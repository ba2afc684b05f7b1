#include "platform/win/code_page_932.h"

#include <climits>
#include <windows.h>

namespace tickora::platform::win {

namespace {

constexpr unsigned kCodePage932 = 932;

bool isLead(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isTrail(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

bool isSingle(unsigned char byte)
{
    return byte <= 0x7F || (byte >= 0xA1 && byte <= 0xDF);
}

// Each byte a character of its own or one of a lead and trail pair.
bool wellFormed(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (isSingle(bytes[i]))
            continue;
        if (!isLead(bytes[i]) || i + 1 == size || !isTrail(bytes[i + 1]))
            return false;
        ++i;
    }
    return true;
}

} // namespace

std::optional<std::wstring> decodeCodePage932(const char* bytes, std::size_t size)
{
    if (size == 0)
        return std::wstring();
    if (size > std::size_t(INT_MAX) ||
        !wellFormed(reinterpret_cast<const unsigned char*>(bytes), size))
        return std::nullopt;
    const int length = int(size);
    // MB_ERR_INVALID_CHARS: a pair the code page does not map fails the
    // whole call instead of becoming "・".
    const int wide =
        ::MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring text(std::size_t(wide), L'\0');
    if (::MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes, length, text.data(),
                              wide) != wide)
        return std::nullopt;
    return text;
}

} // namespace tickora::platform::win
