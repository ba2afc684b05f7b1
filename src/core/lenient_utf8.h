#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace tickora::core {

// Decodes bytes as UTF-8, putting one U+FFFD in place of each maximal
// ill-formed subsequence: a byte that cannot start a character, or a valid
// start followed by as many fitting continuation bytes as there are before
// the sequence breaks off ("E3 83 41" gives U+FFFD "A"; "C0 AF" gives two,
// since C0 never starts a character). This is the replacement practice of
// the Unicode Standard (section 3.9) and of the WHATWG Encoding Standard.
// A leading byte-order mark is kept as U+FEFF and NUL bytes as U+0000.
QString decodeUtf8Lenient(std::string_view bytes);
inline QString decodeUtf8Lenient(const QByteArray& bytes)
{
    return decodeUtf8Lenient(std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace tickora::core
