#pragma once

// Shift_JIS as Windows writes it, code page 932, in plain C++ over the Win32
// conversion call. Only built on Windows; the rest of the program reaches
// it through platform::shiftJisDecoder().

#include <cstddef>
#include <optional>
#include <string>

namespace tickora::platform::win {

// The text of `size` bytes of code page 932, or nothing when they are not
// that: a byte that is neither a character of its own nor the lead byte of
// a pair (0x80, 0xA0, 0xFD to 0xFF), a lead byte without its trail byte (at
// the end, too) or a pair the code page does not map. Windows itself maps
// the five single bytes to characters no Shift_JIS file means, so they are
// refused before it is asked.
std::optional<std::wstring> decodeCodePage932(const char* bytes, std::size_t size);

} // namespace tickora::platform::win
